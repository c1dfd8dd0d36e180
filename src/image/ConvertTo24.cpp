// Conversion of 8- and 32-bit bitmaps to 24 bits per pixel.
#include "image/ConvertTo24.h"

#include <array>
#include <cstring>

namespace punctara {

// The result is built in a separate bitmap and moved over the argument last, so if allocating it
// throws, the caller's bitmap still has its pixels and palette.
void ConvertTo24(Bitmap& bitmap) {
  if (bitmap.BitsPerPixel() == 24 || bitmap.IsEmpty()) return;
  Bitmap out = Bitmap::ForOverwrite(bitmap.Width(), bitmap.Height(), 24);
  const std::int32_t width = bitmap.Width();
  if (bitmap.BitsPerPixel() == 8) {
    // Zero-filled, so an index past the palette reads as 0, black, without a bounds check per
    // pixel.
    std::array<std::uint32_t, 256> lookup{};
    for (std::size_t i = 0; i < bitmap.Palette.size() && i < lookup.size(); ++i) {
      const PaletteEntry& e = bitmap.Palette[i];
      // Blue sits in the low byte, so the loop below stores blue, green, red: blue 0x10, green
      // 0x20, red 0x30 pack to 0x302010.
      lookup[i] = e.Blue | e.Green << 8 | e.Red << 16;
    }
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
      const std::uint8_t* src = bitmap.Row(y);
      std::uint8_t* dst = out.MutableRow(y);
      for (std::int32_t x = 0; x < width; ++x, dst += 3) {
        const std::uint32_t c = lookup[src[x]];
        dst[0] = static_cast<std::uint8_t>(c);
        dst[1] = static_cast<std::uint8_t>(c >> 8);
        dst[2] = static_cast<std::uint8_t>(c >> 16);
      }
    }
  } else {  // 32 bits: the only other depth a bitmap here has
    const int step = bitmap.BitsPerPixel() / 8;
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
      const std::uint8_t* src = bitmap.Row(y);
      std::uint8_t* dst = out.MutableRow(y);
      for (std::int32_t x = 0; x < width; ++x, src += step, dst += 3) std::memcpy(dst, src, 3);
    }
  }
  // Palette and style must be carried over by hand before the assignment replaces the whole
  // bitmap.
  out.Palette = std::move(bitmap.Palette);
  out.Style = bitmap.Style;
  bitmap = std::move(out);
}

}  // namespace punctara
