// Tests of the conversion of opened bitmaps to 24 bits per pixel.
#include "image/ConvertTo24.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

TEST(ConvertTo24Test, TwentyFourBitAndEmptyBitmapsStayAsTheyAre) {
  Bitmap b(3, 2, 24);
  b.MutableRow(1)[4] = 77;
  const Bitmap before = b;
  const std::uint8_t* pixels = b.Data();
  ConvertTo24(b);
  // An unchanged address together with shared pixels shows that the call neither rebuilt nor
  // detached the bitmap.
  EXPECT_EQ(b.Data(), pixels);
  EXPECT_TRUE(b.SharesPixelsWith(before));

  Bitmap empty;
  ConvertTo24(empty);
  EXPECT_TRUE(empty.IsEmpty());
  Bitmap emptyEight(0, 5, 8);
  ConvertTo24(emptyEight);
  EXPECT_TRUE(emptyEight.IsEmpty());
}

TEST(ConvertTo24Test, EightBitPixelsTakeTheirPaletteColourAndKeepThePalette) {
  Bitmap b(3, 1, 8);
  b.Palette = {{1, 2, 3, 0}, {200, 100, 50, 0}};
  b.Style = HeaderStyle::Os2;
  std::uint8_t* row = b.MutableRow(0);
  row[0] = 1;
  row[1] = 0;
  row[2] = 7;  // past the palette
  ConvertTo24(b);
  ASSERT_EQ(b.BitsPerPixel(), 24);
  // Palette entries list blue, green, red, and a Colour keeps red in its lowest byte, so {200,
  // 100, 50} reads as 0xC86432. The third pixel's index lies past the two entries and turns black.
  EXPECT_EQ(b.PixelColour(0, 0), 0xC86432u);
  EXPECT_EQ(b.PixelColour(1, 0), 0x010203u);
  EXPECT_EQ(b.PixelColour(2, 0), 0u);
  EXPECT_EQ(b.Palette.size(), 2u);
  EXPECT_EQ(b.Style, HeaderStyle::Os2);
  // Three pixels fill bytes 0 to 8 of a 12-byte row, so byte 9 is the first padding byte.
  EXPECT_EQ(b.Row(0)[9], 0);  // row padding stays 0
}

TEST(ConvertTo24Test, ThirtyTwoBitPixelsLoseTheirFourthByte) {
  Bitmap b(2, 2, 32);
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 8; ++i) b.MutableRow(y)[i] = static_cast<std::uint8_t>(10 * y + i + 1);
  ConvertTo24(b);
  ASSERT_EQ(b.BitsPerPixel(), 24);
  // Bytes 4 and 8 of each row are dropped, and the 6 that remain are padded to 8.
  const std::uint8_t expected[2][8] = {{1, 2, 3, 5, 6, 7, 0, 0}, {11, 12, 13, 15, 16, 17, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.Row(y)[i], expected[y][i]) << y << "," << i;
}

}  // namespace
}  // namespace punctara
