// Limiting whole numbers to a range: the one place coordinates, positions and
// sizes are held inside their bounds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace punctara {

// `v` limited to low..high. An empty range (high below low) gives low, so a
// limit to 0..extent holds at 0 for an extent below 0 where std::clamp would
// be undefined.
constexpr std::int64_t ClampTo(std::int64_t v, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(v, high));
}

// `v` limited to what 32 bits hold, for results handed on as 32-bit values.
constexpr std::int32_t Saturate32(std::int64_t v) {
  return static_cast<std::int32_t>(
      ClampTo(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace punctara
