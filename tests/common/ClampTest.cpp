// Tests of the range limits coordinates and positions are held to.
#include "common/Clamp.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace punctara {
namespace {

TEST(Clamp, LimitsToTheRangeAndAnEmptyRangeGivesItsLowEnd) {
  struct Case {
    std::int64_t v, low, high, expected;
  };
  const Case cases[] = {
      {5, 0, 10, 5},
      {-3, 0, 10, 0},
      {12, 0, 10, 10},
      {10, 0, 10, 10},
      // An extent below 0 holds a coordinate at 0.
      {7, 0, -4, 0},
      {-7, 0, -4, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClampTo(c.v, c.low, c.high), c.expected) << c.v << " in " << c.low << ".." << c.high;
}

TEST(Clamp, SaturatesAt32Bits) {
  EXPECT_EQ(Saturate32(std::int64_t{1} << 40), INT32_MAX);
  EXPECT_EQ(Saturate32(-(std::int64_t{1} << 40)), INT32_MIN);
  EXPECT_EQ(Saturate32(-12345), -12345);
}

}  // namespace
}  // namespace punctara
