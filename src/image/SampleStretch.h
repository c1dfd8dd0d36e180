// Shows deep (16-bit, or 12 bits held in 16) samples on an 8-bit screen by a
// linear stretch of the picture's own range, as microscopy software does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace punctara {

// The table that maps every 16-bit value onto 0..255: the picture's minimum to
// 0, its maximum to 255, values between linearly and rounded. A flat picture
// (minimum = maximum) has no range to stretch and is scaled plainly (v / 257).
class SampleStretch {
 public:
  // The range of the given samples; an empty span gives 0..0.
  static SampleStretch Of(std::span<const std::uint16_t> samples);
  SampleStretch(std::uint16_t minimum, std::uint16_t maximum);

  std::uint8_t operator()(std::uint16_t value) const { return (*table_)[value]; }

 private:
  std::unique_ptr<std::array<std::uint8_t, 65536>> table_;
};

}  // namespace punctara
