// Shows deep (16-bit, or 12 bits held in 16) samples on an 8-bit screen by a
// linear stretch of the picture's own range, as microscopy software does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace punctara {

// The table that maps every 16-bit value onto 0..255: a low point to 0, a
// high point to 255, values between linearly and rounded. A flat range
// (low = high) has nothing to stretch and is scaled plainly (v / 257).
class SampleStretch {
 public:
  // The picture's range from its 0.1 % to its 99.9 % quantile (see
  // QuantilePoints), so that a few hot or dead pixels do not squeeze the rest
  // into a few levels; an empty span gives 0..0.
  static SampleStretch Of(std::span<const std::uint16_t> samples);
  SampleStretch(std::uint16_t low, std::uint16_t high);

  std::uint16_t Low() const { return low_; }
  std::uint16_t High() const { return high_; }

  std::uint8_t operator()(std::uint16_t value) const { return (*table_)[value]; }

 private:
  std::uint16_t low_ = 0, high_ = 0;
  std::unique_ptr<std::array<std::uint8_t, 65536>> table_;
};

}  // namespace punctara
