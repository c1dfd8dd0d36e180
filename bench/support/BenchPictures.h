// The pictures the benchmarks draw, open and save, made in memory so every
// run measures the same content: Qt-free, for the core's benchmarks too.
#pragma once

#include <cstdint>

#include "image/Bitmap.h"

namespace punctara::bench {

// Ramps that differ in every channel: each row and column of the view has
// pixels of its own, as a photo has.
inline Bitmap RampPicture(std::int32_t width, std::int32_t height) {
  Bitmap b = Bitmap::ForOverwrite(width, height, 24);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* p = b.MutableRow(y);
    for (std::int32_t x = 0; x < width; ++x, p += 3) {
      p[0] = static_cast<std::uint8_t>(x + y);
      p[1] = static_cast<std::uint8_t>(x * 3);
      p[2] = static_cast<std::uint8_t>(y * 5);
    }
  }
  return b;
}

// Photo-like content for the codecs: smooth gradients, tiles and some fine
// noise, so a JPEG coder sees a realistic mix of flat and busy blocks.
inline Bitmap NoisyPhoto(std::int32_t width, std::int32_t height) {
  Bitmap b = Bitmap::ForOverwrite(width, height, 24);
  std::uint32_t noise = 12345;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = b.MutableRow(y);
    for (std::int32_t x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int n = static_cast<int>(noise >> 28);
      row[x * 3] = static_cast<std::uint8_t>(x * 255 / width);
      row[x * 3 + 1] = static_cast<std::uint8_t>(y * 255 / height);
      row[x * 3 + 2] = static_cast<std::uint8_t>(((x / 40 + y / 40) % 2) * 96 + n * 8);
    }
  }
  return b;
}

}  // namespace punctara::bench
