// A dim 16-bit grey picture as a microscope camera gives one: a background
// of 100, a 10 x 10 cell of 1000 at (20, 20) and one hot pixel of 65535 at
// (4, 3), so a plain stretch to the full range hides the cell and the
// display mapping has something to find.
#pragma once

#include <cstdint>
#include <vector>

#include "support/PngTiffFixtures.h"

namespace punctara::test {

inline std::vector<std::uint16_t> DimCells(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint16_t> s(std::size_t{width} * height, 100);
  for (std::uint32_t y = 20; y < 30; ++y)
    for (std::uint32_t x = 20; x < 30; ++x) s[y * width + x] = 1000;
  s[3 * width + 4] = 65535;
  return s;
}

// The picture at 60 x 40 (2400 pixels) as a TIFF page.
inline TiffPage DimCellsTiff() {
  TiffPage t{.Width = 60, .Height = 40, .Bits = 16, .SamplesPerPixel = 1, .Photometric = PHOTOMETRIC_MINISBLACK};
  t.Samples = DimCells(60, 40);
  return t;
}

}  // namespace punctara::test
