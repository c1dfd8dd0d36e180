// Picture rows converted to 4-byte screen pixels.
#include "image/PixelRows.h"

#include <cstring>

namespace punctara {

namespace {
constexpr std::uint8_t kOpaque = 0xFF;
}

std::uint32_t ScreenPixel(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  const std::uint8_t bytes[4] = {blue, green, red, kOpaque};
  std::uint32_t v;
  // Copying the bytes keeps blue first in memory on either byte order; building the value with
  // shifts would tie it to one.
  std::memcpy(&v, bytes, 4);
  return v;
}

std::uint32_t ScreenPixelOf(Colour colour) { return ScreenPixel(BlueOf(colour), GreenOf(colour), RedOf(colour)); }

bool HasReadableRows(const Bitmap& picture) {
  const int bits = picture.BitsPerPixel();
  return !picture.IsEmpty() && (bits == 8 || bits == 24 || bits == 32);
}

ScreenPalette ScreenPaletteOf(const Bitmap& picture) {
  ScreenPalette palette;
  // Filled before the copy so that a short palette leaves no gap: with 16 entries, indices 16 to
  // 255 stay opaque black.
  palette.fill(ScreenPixel(0, 0, 0));
  if (picture.BitsPerPixel() == 8)
    for (std::size_t i = 0; i < picture.Palette.size() && i < palette.size(); ++i)
      palette[i] = ScreenPixel(picture.Palette[i].Blue, picture.Palette[i].Green, picture.Palette[i].Red);
  return palette;
}

void ReadScreenRow(const Bitmap& picture, std::int32_t y, std::int64_t x0, std::int64_t x1,
                   const ScreenPalette& palette, std::uint32_t* out) {
  const std::uint8_t* in = picture.Row(y);
  auto* p = reinterpret_cast<std::uint8_t*>(out);
  switch (picture.BitsPerPixel()) {
    case 24:
      // x0 is both start and counter: columns 2 to 5 begin at source byte 6 and write 12 bytes; x0
      // >= x1 writes nothing.
      for (const std::uint8_t* s = in + x0 * 3; x0 < x1; ++x0, s += 3, p += 4) {
        p[0] = s[0];
        p[1] = s[1];
        p[2] = s[2];
        p[3] = kOpaque;
      }
      break;
    case 32:
      for (const std::uint8_t* s = in + x0 * 4; x0 < x1; ++x0, s += 4, p += 4) {
        p[0] = s[0];
        p[1] = s[1];
        p[2] = s[2];
        // The source's fourth byte is ignored, so its value never reaches the screen pixel.
        p[3] = kOpaque;
      }
      break;
    case 8:
      // A byte index cannot exceed 255, so the 256-entry table needs no bounds check.
      for (; x0 < x1; ++x0, ++out) *out = palette[in[x0]];
      break;
    // Other depths leave out untouched; HasReadableRows tells beforehand.
    default: break;
  }
}

}  // namespace punctara
