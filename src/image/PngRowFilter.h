// Chooses and applies a PNG row filter, the step before deflate that turns a
// row of pixels into small differences from their neighbours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace punctara {

// Room for the candidate rows of one filtering thread, kept from row to row.
class PngRowFilter {
 public:
  // For rows of `pixels` 3-byte pixels.
  explicit PngRowFilter(std::size_t pixels);

  // Writes to `out` (1 + 3 x pixels bytes) the filter type and the filtered
  // row in red-green-blue order, from `row` and the row above it, `above`
  // (nullptr for the first row), both blue-green-red. The filter is the one
  // whose bytes, read as signed, have the smallest sum of magnitudes, the
  // choice libpng makes, so files come out the size other encoders give.
  void Filter(const std::uint8_t* row, const std::uint8_t* above, std::uint8_t* out);

 private:
  std::size_t bytes_;
  std::vector<std::uint8_t> zeros_;       // the row above the first
  std::vector<std::uint8_t> candidates_;  // Sub, Up, Average and Paeth rows
};

}  // namespace punctara
