// Pictures read from 16-bit files: the samples kept beside the 8-bit picture
// (as stored, in red, green, blue order, through the file's turn), the
// quantile stretch that one hot pixel no longer decides, and a mask that
// leaves the picture without them.
#include "image/DeepSamples.h"

#include <gtest/gtest.h>

#include "image/ImageFiles.h"
#include "image/PngReader.h"
#include "image/TiffReader.h"
#include "support/DimCells.h"
#include "support/PngTiffFixtures.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

TEST(DeepSamplesTest, AHotPixelNoLongerHidesTheCellsAndTheStoredValuesAreKept) {
  const std::uint32_t w = 60, h = 40;  // 2400 pixels, so two stray values fall outside the quantiles
  test::TiffPage tiff{.Width = w, .Height = h, .Bits = 16, .SamplesPerPixel = 1, .Photometric = PHOTOMETRIC_MINISBLACK};
  tiff.Samples = test::DimCells(w, h);
  test::PngPicture png{.Width = w, .Height = h, .ColourType = PNG_COLOR_TYPE_GRAY, .Depth = 16};
  png.Samples = test::DimCells(w, h);
  const struct {
    const char* name;
    test::Bytes bytes;
    Bitmap (*decode)(std::span<const std::uint8_t>, ProgressSink*, DeepSamples*);
  } files[] = {
      {"TIFF", test::EncodeTiff({tiff}), &DecodeTiff},
      {"PNG", test::EncodePng(png), [](std::span<const std::uint8_t> bytes, ProgressSink* progress, DeepSamples* deep) {
         return DecodePng(bytes, progress, deep);
       }}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    DeepSamples deep;
    const Bitmap shown = f.decode(f.bytes, nullptr, &deep);
    EXPECT_EQ(shown.PixelColour(25, 25), 0xFFFFFFu);  // the cell at full white
    EXPECT_EQ(shown.PixelColour(0, 0), 0x000000u);    // the background black
    EXPECT_EQ(shown.PixelColour(4, 3), 0xFFFFFFu);    // the hot pixel clipped
    EXPECT_EQ(deep.StretchLow, 100);
    EXPECT_EQ(deep.StretchHigh, 1000);
    ASSERT_FALSE(deep.IsEmpty());
    EXPECT_EQ(deep.Channels, 1);
    std::uint16_t rgb[3];
    deep.At(25, 25, rgb);
    EXPECT_EQ(rgb[1], 1000);
    deep.At(4, 3, rgb);
    EXPECT_EQ(rgb[0], 65535);
    deep.At(59, 39, rgb);
    EXPECT_EQ(rgb[2], 100);
    EXPECT_TRUE(deep.Contains(59, 39));
    EXPECT_FALSE(deep.Contains(60, 0));
    EXPECT_FALSE(deep.Contains(0, -1));
  }
}

TEST(DeepSamplesTest, ColourSamplesAreKeptRedGreenBlueThroughTheFilesTurn) {
  // 3 x 2 stored; pixel (x, y) holds red 1000 + 10x + y, green 2000 + ..., blue 3000 + ...
  const std::uint32_t w = 3, h = 2;
  std::vector<std::uint16_t> samples;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      for (std::uint16_t base : {1000, 2000, 3000}) samples.push_back(static_cast<std::uint16_t>(base + 10 * x + y));
  test::PngPicture png{.Width = w, .Height = h, .ColourType = PNG_COLOR_TYPE_RGB, .Depth = 16, .Samples = samples};
  DeepSamples fromPng;
  const Bitmap pngShown = DecodePng(test::EncodePng(png), nullptr, &fromPng);
  std::uint16_t rgb[3];
  fromPng.At(2, 1, rgb);
  EXPECT_EQ(rgb[0], 1021);
  EXPECT_EQ(rgb[1], 2021);
  EXPECT_EQ(rgb[2], 3021);
  EXPECT_EQ(fromPng.Channels, 3);
  // The 8-bit picture keeps blue, green, red bytes: red low in the colour value.
  EXPECT_LT(RedOf(pngShown.PixelColour(2, 1)), BlueOf(pngShown.PixelColour(2, 1)));

  // Every turn: the samples read at a shown point are those the shown pixel
  // was stretched from, and each stored pixel is found once.
  for (std::uint16_t turn = 1; turn <= 8; ++turn) {
    SCOPED_TRACE(turn);
    test::TiffPage tiff{.Width = w,
                        .Height = h,
                        .Bits = 16,
                        .SamplesPerPixel = 3,
                        .Photometric = PHOTOMETRIC_RGB,
                        .Orientation = turn,
                        .Samples = samples};
    DeepSamples deep;
    const Bitmap shown = DecodeTiff(test::EncodeTiff({tiff}), nullptr, &deep);
    std::vector<int> seen(w * h, 0);
    for (std::int32_t y = 0; y < shown.Height(); ++y)
      for (std::int32_t x = 0; x < shown.Width(); ++x) {
        ASSERT_TRUE(deep.Contains(x, y));
        deep.At(x, y, rgb);
        const int sx = (rgb[0] - 1000) / 10, sy = (rgb[0] - 1000) % 10;
        ASSERT_TRUE(sx < 3 && sy < 2) << rgb[0];
        ++seen[static_cast<std::size_t>(sy * 3 + sx)];
        EXPECT_EQ(rgb[1], rgb[0] + 1000);
        // One range over all samples (1000..3021): red shows darkest, blue brightest.
        const Colour c = shown.PixelColour(x, y);
        EXPECT_EQ(RedOf(c), static_cast<unsigned>((rgb[0] - 1000) * 255 * 2 + 2021) / (2 * 2021)) << x << "," << y;
      }
    EXPECT_EQ(seen, std::vector<int>(w * h, 1));
    EXPECT_FALSE(deep.Contains(shown.Width(), 0));
  }
}

TEST(DeepSamplesTest, OpeningKeepsTheSamplesAndAMaskOrAnEightBitPictureDropsThem) {
  test::ScratchFolder folder;
  const std::string deepFile = folder / "cells.tif";
  test::TiffPage tiff = test::DimCellsTiff();
  test::WriteBytes(deepFile, test::EncodeTiff({tiff}));
  tiff.Bits = 8;
  for (auto& v : tiff.Samples) v = static_cast<std::uint16_t>(v & 0xFF);
  const std::string plainFile = folder / "plain.tif";
  test::WriteBytes(plainFile, test::EncodeTiff({tiff}));
  const std::string mask = folder / "mask.bmp";
  {
    Picture m;
    Bitmap bits = Bitmap::Filled(4, 4, 24, 0xFFFFFF);
    bits.MutableRow(1)[0] = 0;
    m.Assign(std::move(bits));
    SaveImageFile(mask, m, {});
  }

  Picture picture;
  OpenImageInto(picture, deepFile);
  ASSERT_NE(picture.Deep(), nullptr);
  EXPECT_EQ(picture.Deep()->StretchHigh, 1000);
  const Picture copy = picture;  // copies share the samples
  EXPECT_EQ(copy.Deep(), picture.Deep());
  ASSERT_TRUE(OpenMaskInto(picture, {60, 40}, mask));
  EXPECT_EQ(picture.Deep(), nullptr);
  EXPECT_NE(copy.Deep(), nullptr);

  OpenImageInto(picture, deepFile);
  EXPECT_NE(picture.Deep(), nullptr);
  OpenImageInto(picture, plainFile);
  EXPECT_EQ(picture.Deep(), nullptr);
}

}  // namespace
}  // namespace punctara
