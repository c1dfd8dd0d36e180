// The PNG reader: every colour type and depth, interlaced or not, lands as
// the colours the file holds (exact greys, alpha dropped, palettes kept,
// 16-bit stretched), with its rows reported as progress.
#include "image/PngReader.h"

#include <gtest/gtest.h>

#include "ProgressRecorder.h"
#include "common/Error.h"
#include "support/PngTiffFixtures.h"

namespace punctara {
namespace {

using test::Bytes;

// The five 16-bit levels the pictures use, and what the stretch from their
// minimum (1000) to their maximum (3000) makes of them.
constexpr std::uint16_t kDeep[5] = {1000, 1500, 2000, 2500, 3000};
// Each is (v - 1000) * 255 / 2000 rounded to nearest, halves up: 1500 gives 63.75, so 64, and 2000
// gives 127.5, so 128.
constexpr std::uint8_t kDeepShown[5] = {0, 64, 128, 191, 255};

// The members stand in the byte order of a 24-bit row, so ExpectPixels can fill one straight from
// three row bytes.
struct Pixel {
  std::uint8_t Blue, Green, Red;
  bool operator==(const Pixel&) const = default;
};

// A picture of the given layout whose pixel i has known samples, and what
// each pixel must show.
struct Case {
  const char* Name;
  int ColourType;
  int Depth;
  bool Interlaced = false;
  bool Transparency = false;
};

// Expected runs row by row from the top. Palette stays empty for all but palette pictures, and
// ExpectPixels then requires the decoded bitmap to have none either.
struct Built {
  test::PngPicture Png;
  std::vector<Pixel> Expected;
  std::vector<PaletteEntry> Palette;
};

Built Build(const Case& c) {
  Built b;
  // Interlacing works in 8 x 8 blocks, so 11 x 9 passes a block's edge both ways and gives all
  // seven passes pixels. The plain width of 5 makes rows of 1, 2 and 4-bit samples end inside a
  // byte.
  b.Png.Width = c.Interlaced ? 11 : 5;
  b.Png.Height = c.Interlaced ? 9 : 3;
  b.Png.ColourType = c.ColourType;
  b.Png.Depth = c.Depth;
  b.Png.Interlaced = c.Interlaced;
  // At depth 16 this is 0 and must not be used as a divisor; the 16-bit branches below take their
  // samples from kDeep instead.
  const unsigned levels = c.Depth == 16 ? 0 : 1u << c.Depth;
  if (c.ColourType == PNG_COLOR_TYPE_PALETTE) {
    for (unsigned k = 0; k < levels; ++k) {
      // png_color starts with red and PaletteEntry with blue, so the same three values appear in
      // opposite order. Large k wraps alike in both (k = 7 gives red 280 - 256 = 24), and k * 3 +
      // 1 differs for each of up to 256 entries, so a wrong index shows.
      b.Png.Palette.push_back(png_color{static_cast<png_byte>(k * 40), static_cast<png_byte>(255 - k * 10),
                                        static_cast<png_byte>(k * 3 + 1)});
      b.Palette.push_back(PaletteEntry{static_cast<std::uint8_t>(k * 3 + 1), static_cast<std::uint8_t>(255 - k * 10),
                                       static_cast<std::uint8_t>(k * 40), 0});
    }
    // Every entry becomes fully transparent, yet the expected colours stay as they are:
    // transparency must neither blend nor blank a pixel.
    if (c.Transparency) b.Png.Transparency.assign(levels, 0);
  }
  const std::size_t pixels = std::size_t{b.Png.Width} * b.Png.Height;
  for (std::size_t i = 0; i < pixels; ++i) {
    // Alpha varies from pixel to pixel, starting at 0, and never enters Expected, so a reader that
    // blends by it or takes it for a colour sample fails.
    const auto alpha = static_cast<std::uint16_t>(c.Depth == 16 ? i * 5000 % 65536 : i * 50 % 256);
    switch (c.ColourType) {
      case PNG_COLOR_TYPE_GRAY:
      case PNG_COLOR_TYPE_GRAY_ALPHA: {
        std::uint8_t shown;
        if (c.Depth == 16) {
          // Cycling through five levels puts both 1000 and 3000 in each picture, which the values
          // in kDeepShown depend on.
          b.Png.Samples.push_back(kDeep[i % 5]);
          shown = kDeepShown[i % 5];
        } else {
          const auto v = static_cast<std::uint16_t>(i * 7 % levels);
          b.Png.Samples.push_back(v);
          // The division is exact, since 1, 3, 15 and 255 all divide 255. At depth 2, pixel 2 has
          // v = 14 % 4 = 2 and shows 2 * 255 / 3 = 170.
          shown = static_cast<std::uint8_t>(v * 255 / (levels - 1));
        }
        if (c.ColourType == PNG_COLOR_TYPE_GRAY_ALPHA) b.Png.Samples.push_back(alpha);
        b.Expected.push_back({shown, shown, shown});
        break;
      }
      case PNG_COLOR_TYPE_PALETTE: {
        const auto k = static_cast<std::uint16_t>(i * 5 % levels);
        b.Png.Samples.push_back(k);
        b.Expected.push_back({b.Palette[k].Blue, b.Palette[k].Green, b.Palette[k].Red});
        break;
      }
      default: {
        Pixel p{};
        // PNG samples come red first while Pixel starts with blue, so the loop reaches the members
        // through this table in file order.
        std::uint8_t* channel[3] = {&p.Red, &p.Green, &p.Blue};
        for (int ch = 0; ch < 3; ++ch) {
          if (c.Depth == 16) {
            // Each channel starts one level further on: pixel 0 has 1000, 1500, 2000 and shows 0,
            // 64, 128. Swapped channels are noticed, while every channel still spans the full 1000
            // to 3000.
            b.Png.Samples.push_back(kDeep[(i + static_cast<std::size_t>(ch)) % 5]);
            *channel[ch] = kDeepShown[(i + static_cast<std::size_t>(ch)) % 5];
          } else {
            // The cast wraps at 256, and each channel has its own factor and offset: pixel 2 gets
            // red 74, green 282 - 256 = 26 and blue 490 - 256 = 234.
            const auto v = static_cast<std::uint8_t>(i * (37 + static_cast<std::size_t>(ch) * 54) +
                                                     static_cast<std::size_t>(ch) * 100);
            b.Png.Samples.push_back(v);
            *channel[ch] = v;
          }
        }
        if (c.ColourType == PNG_COLOR_TYPE_RGB_ALPHA) b.Png.Samples.push_back(alpha);
        b.Expected.push_back(p);
      }
    }
  }
  return b;
}

void ExpectPixels(const Bitmap& bitmap, const Built& b) {
  ASSERT_EQ(bitmap.BitsPerPixel(), 24);
  // The sizes must match before the loops, which index Expected by the built width. A failed
  // ASSERT leaves only this helper, so the caller goes on to its next case.
  ASSERT_EQ(bitmap.Width(), static_cast<std::int32_t>(b.Png.Width));
  ASSERT_EQ(bitmap.Height(), static_cast<std::int32_t>(b.Png.Height));
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      const std::uint8_t* p = bitmap.Row(y) + x * 3;
      const Pixel expected = b.Expected[static_cast<std::size_t>(y) * b.Png.Width + static_cast<std::size_t>(x)];
      ASSERT_EQ((Pixel{p[0], p[1], p[2]}), expected) << "pixel " << x << ", " << y;
    }
  }
  // Equal sizes are asserted first because the loop indexes both palettes. The entries' fourth
  // byte is not compared.
  ASSERT_EQ(bitmap.Palette.size(), b.Palette.size());
  for (std::size_t i = 0; i < b.Palette.size(); ++i) {
    EXPECT_EQ(bitmap.Palette[i].Blue, b.Palette[i].Blue);
    EXPECT_EQ(bitmap.Palette[i].Green, b.Palette[i].Green);
    EXPECT_EQ(bitmap.Palette[i].Red, b.Palette[i].Red);
  }
}

TEST(PngReaderTest, EveryColourTypeAndDepthGivesTheStoredColours) {
  const Case cases[] = {
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1},
      {"grey 2", PNG_COLOR_TYPE_GRAY, 2},
      {"grey 4", PNG_COLOR_TYPE_GRAY, 4},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
      {"grey 16 stretched", PNG_COLOR_TYPE_GRAY, 16},
      {"palette 1", PNG_COLOR_TYPE_PALETTE, 1},
      {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},
      {"palette 4", PNG_COLOR_TYPE_PALETTE, 4},
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
      {"palette 8 with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8},
      {"RGB 16 stretched", PNG_COLOR_TYPE_RGB, 16},
      {"grey + alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"grey + alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"interlaced grey 1", PNG_COLOR_TYPE_GRAY, 1, true},
      {"interlaced palette 4", PNG_COLOR_TYPE_PALETTE, 4, true},
      {"interlaced RGB 8", PNG_COLOR_TYPE_RGB, 8, true},
      {"interlaced RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Built b = Build(c);
    ExpectPixels(DecodePng(test::EncodePng(b.Png)), b);
  }
}

// The lowest sample is 95, not 0, so the minimum has to be subtracted: scaling 1095 by the maximum
// alone would give 68 and not 64.
TEST(PngReaderTest, TwelveBitDataInSixteenBitsIsStretchedToTheFullRange) {
  test::PngPicture png{
      .Width = 4, .Height = 1, .ColourType = PNG_COLOR_TYPE_GRAY, .Depth = 16, .Samples = {95, 1095, 2095, 4095}};
  const Bitmap bitmap = DecodePng(test::EncodePng(png));
  EXPECT_EQ(bitmap.PixelColour(0, 0), 0x000000u);
  EXPECT_EQ(bitmap.PixelColour(1, 0), 0x404040u);  // 1000 * 255 / 4000 = 63.75
  EXPECT_EQ(bitmap.PixelColour(2, 0), 0x808080u);  // 127.5
  EXPECT_EQ(bitmap.PixelColour(3, 0), 0xFFFFFFu);
}

// With minimum equal to maximum the stretch would divide by zero. Plain scaling from 65535 to 255
// divides by 257, and 0x8080 / 257 is 0x80.
TEST(PngReaderTest, AFlatSixteenBitPictureIsScaledPlainly) {
  test::PngPicture png{
      .Width = 2, .Height = 1, .ColourType = PNG_COLOR_TYPE_GRAY, .Depth = 16, .Samples = {0x8080, 0x8080}};
  EXPECT_EQ(DecodePng(test::EncodePng(png)).PixelColour(1, 0), 0x808080u);
}

TEST(PngReaderTest, ReportsRowsAsProgressCountingEachPass) {
  const Case cases[] = {{"plain", PNG_COLOR_TYPE_RGB, 8}, {"interlaced", PNG_COLOR_TYPE_RGB, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Built b = Build(c);
    b.Png.Height = 600;
    b.Png.Width = 3;
    // Build supplies only the layout here. Size and samples are replaced together, 600 rows of 3
    // pixels with 3 channels, and Expected no longer fits, so only the reports are checked.
    b.Png.Samples.assign(600 * 3 * 3, 7);
    test::ProgressRecorder recorder;
    DecodePng(test::EncodePng(b.Png), &recorder);
    // Each of the seven passes counts all 600 rows, 4200 in total, even the second, which starts
    // at the fifth column and so has no pixels in a picture 3 wide.
    test::ExpectCompleteReports(recorder, c.Interlaced ? 600 * 7 : 600);
  }
}

}  // namespace
}  // namespace punctara
