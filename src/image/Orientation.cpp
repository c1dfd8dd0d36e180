// Orientation of 24-bit bitmaps: each stored pixel is copied once to its
// place on screen.
#include "image/Orientation.h"

#include <cstring>

namespace punctara {

Bitmap Oriented(Bitmap stored, Orientation orientation) {
  const int o = static_cast<int>(orientation);
  if (o < 2 || o > 8 || stored.IsEmpty()) return stored;
  const std::int32_t w = stored.Width(), h = stored.Height();
  const bool transposed = o >= 5;
  Bitmap shown = Bitmap::ForOverwrite(transposed ? h : w, transposed ? w : h, 24);
  // Screen position of stored pixel (x, y) for each orientation.
  const bool mirrorX = o == 2 || o == 3 || o == 6 || o == 7;  // along the screen's x
  const bool mirrorY = o == 3 || o == 4 || o == 7 || o == 8;  // along the screen's y
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* src = stored.Row(y);
    if (!transposed) {
      std::uint8_t* dst = shown.MutableRow(mirrorY ? h - 1 - y : y);
      if (!mirrorX) {
        std::memcpy(dst, src, static_cast<std::size_t>(w) * 3);
      } else {
        for (std::int32_t x = 0; x < w; ++x)
          std::memcpy(dst + static_cast<std::size_t>(w - 1 - x) * 3, src + static_cast<std::size_t>(x) * 3, 3);
      }
    } else {
      // Stored row y is the screen's column sx; stored column x its row sy.
      const std::int32_t sx = mirrorX ? h - 1 - y : y;
      for (std::int32_t x = 0; x < w; ++x) {
        const std::int32_t sy = mirrorY ? w - 1 - x : x;
        std::memcpy(shown.MutableRow(sy) + static_cast<std::size_t>(sx) * 3, src + static_cast<std::size_t>(x) * 3, 3);
      }
    }
  }
  shown.Palette = std::move(stored.Palette);
  shown.Style = stored.Style;
  return shown;
}

}  // namespace punctara
