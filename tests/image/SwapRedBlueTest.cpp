// Tests of the red-blue swap of 3-byte pixels: every count around the
// five-pixel steps, pixels whose three bytes all differ, and nothing written
// past the last pixel (the steps store 16 bytes at a time).
#include "image/SwapRedBlue.h"

#include <gtest/gtest.h>

#include <vector>

namespace punctara {
namespace {

TEST(SwapRedBlueTest, SwapsTheOuterBytesOfEveryPixelAndWritesNothingPastTheLast) {
  for (std::size_t pixels : {0u, 1u, 4u, 5u, 6u, 7u, 10u, 11u, 12u, 16u, 31u, 1000u}) {
    SCOPED_TRACE(pixels);
    std::vector<std::uint8_t> in(pixels * 3);  // exactly the pixels: a sanitizer sees any read past them
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 7 + 1);
    std::vector<std::uint8_t> out(pixels * 3 + 16, 0xEE);
    CopySwappingRedBlue(in.data(), out.data(), pixels);
    for (std::size_t p = 0; p < pixels; ++p) {
      ASSERT_EQ(out[p * 3], in[p * 3 + 2]) << p;
      ASSERT_EQ(out[p * 3 + 1], in[p * 3 + 1]) << p;
      ASSERT_EQ(out[p * 3 + 2], in[p * 3]) << p;
    }
    for (std::size_t i = pixels * 3; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "byte " << i << " past the pixels";
  }
}

}  // namespace
}  // namespace punctara
