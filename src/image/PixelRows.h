// Picture rows as 4-byte screen pixels (blue, green, red, 0xFF), whatever the
// picture's depth: what the view and the reduced copies read pictures through.
#pragma once

#include <array>
#include <cstdint>

#include "image/Bitmap.h"

namespace punctara {

// One pixel in the 4-byte screen layout.
std::uint32_t ScreenPixel(std::uint8_t blue, std::uint8_t green, std::uint8_t red);
// The same for a colour 0x00BBGGRR.
std::uint32_t ScreenPixelOf(Colour colour);

// Whether rows of this picture can be read: not empty, 8, 24 or 32 bits.
bool HasReadableRows(const Bitmap& picture);

// Screen pixels of an 8-bit picture's palette; indices past it read as black.
using ScreenPalette = std::array<std::uint32_t, 256>;
ScreenPalette ScreenPaletteOf(const Bitmap& picture);

// Columns [x0, x1) of picture row y into out[0 .. x1 - x0). The columns must
// lie inside the picture.
void ReadScreenRow(const Bitmap& picture, std::int32_t y, std::int64_t x0, std::int64_t x1,
                   const ScreenPalette& palette, std::uint32_t* out);

}  // namespace punctara
