// A test picture whose pixels all differ from their neighbours, so any shift,
// flip or lost row in what shows or is saved stands out.
#pragma once

#include <cstdint>

#include "image/Bitmap.h"

namespace punctara::test {

inline Bitmap PatternPicture(std::int32_t width, std::int32_t height, int bits = 24) {
  Bitmap b(width, height, bits);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = b.MutableRow(y) + x * (bits / 8);
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y * 5 + x);
      p[2] = static_cast<std::uint8_t>(x ^ y);
    }
  return b;
}

}  // namespace punctara::test
