// Pixel stores of large bitmaps, which are reused after they are freed: a
// store taken again starts as a fresh one would.
#include "image/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace punctara {
namespace {

// Larger than the size from which stores are mapped and reused; the width
// leaves 3 padding bytes at the end of each 24-bit row.
constexpr std::int32_t kWidth = 3001;
constexpr std::int32_t kHeight = 1000;

void Dirty(Bitmap& bitmap) {
  std::memset(bitmap.MutableData(), 0xA5, bitmap.Stride() * static_cast<std::size_t>(bitmap.Height()));
}

TEST(BitmapTest, AReusedLargeStoreStartsAsAFreshOne) {
  const std::size_t used = static_cast<std::size_t>(kWidth) * 3;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      Bitmap dirty(kWidth, kHeight, 24);
      Dirty(dirty);
    }
    const Bitmap cleared(kWidth, kHeight, 24);
    const std::uint8_t* data = cleared.Data();
    EXPECT_TRUE(std::all_of(data, data + cleared.Stride() * kHeight, [](std::uint8_t b) { return b == 0; }));

    {
      Bitmap dirty(kWidth, kHeight, 24);
      Dirty(dirty);
    }
    const Bitmap overwrite = Bitmap::ForOverwrite(kWidth, kHeight, 24);
    for (std::int32_t y = 0; y < kHeight; y += 97)
      EXPECT_TRUE(std::all_of(overwrite.Row(y) + used, overwrite.Row(y) + overwrite.Stride(),
                              [](std::uint8_t b) { return b == 0; }))
          << "padding of row " << y;

    {
      Bitmap dirty(kWidth, kHeight, 24);
      Dirty(dirty);
    }
    const Bitmap filled = Bitmap::Filled(kWidth, kHeight, 24, 0x00123456);
    EXPECT_EQ(filled.PixelColour(kWidth - 1, kHeight - 1), 0x00123456u);
    EXPECT_EQ(filled.Row(kHeight - 1)[used], 0);
  }
}

TEST(BitmapTest, CopiesOfALargeStoreDetachOnWrite) {
  Bitmap original = Bitmap::Filled(kWidth, kHeight, 24, 0x000000FF);
  Bitmap copy = original;
  EXPECT_TRUE(copy.SharesPixelsWith(original));
  copy.MutableRow(0)[0] = 7;
  EXPECT_FALSE(copy.SharesPixelsWith(original));
  EXPECT_EQ(original.PixelColour(0, 0), 0x000000FFu);
  EXPECT_EQ(copy.PixelColour(kWidth - 1, kHeight - 1), 0x000000FFu);
  original = Bitmap();  // its store becomes the spare; the copy keeps its own
  EXPECT_EQ(copy.PixelColour(kWidth - 1, kHeight - 1), 0x000000FFu);
}

}  // namespace
}  // namespace punctara
