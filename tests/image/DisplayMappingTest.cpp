// The display mapping: its text form, the table it makes in 8- and 16-bit
// units, the quantiles that Auto and the 16-bit stretch use, and the table
// applied to screen pixels and to a bitmap.
#include "image/DisplayMapping.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/DisplayTable.h"
#include "image/SampleHistogram.h"
#include "image/ViewRenderer.h"

namespace punctara {
namespace {

TEST(DisplayMappingTest, TextFormReadsBackAndRefusesWhatItCannotMean) {
  struct Case {
    const char* text;
    bool valid;
    DisplayMapping::Points kind;
    std::uint32_t black, white;
    double gamma;
    const char* written;  // ToText of what was read
  };
  using P = DisplayMapping::Points;
  const Case cases[] = {
      {"", true, P::Default, 0, 0, 1.0, ""},
      {"auto", true, P::Auto, 0, 0, 1.0, "auto"},
      {"100,1000", true, P::Fixed, 100, 1000, 1.0, "100,1000"},
      {"0,65535,2.5", true, P::Fixed, 0, 65535, 2.5, "0,65535,2.5"},
      {"5,6,1", true, P::Fixed, 5, 6, 1.0, "5,6"},
      {"5,6,0.1", true, P::Fixed, 5, 6, 0.1, "5,6,0.1"},
      {"5,6,10", true, P::Fixed, 5, 6, 10.0, "5,6,10"},
      {"Auto", false, P::Default, 0, 0, 0, nullptr},
      {"100", false, P::Default, 0, 0, 0, nullptr},
      {"100,100", false, P::Default, 0, 0, 0, nullptr},
      {"200,100", false, P::Default, 0, 0, 0, nullptr},
      {"0,65536", false, P::Default, 0, 0, 0, nullptr},
      {"-1,10", false, P::Default, 0, 0, 0, nullptr},
      {" 1,10", false, P::Default, 0, 0, 0, nullptr},
      {"1,10,", false, P::Default, 0, 0, 0, nullptr},
      {"1,10,0.09", false, P::Default, 0, 0, 0, nullptr},
      {"1,10,10.5", false, P::Default, 0, 0, 0, nullptr},
      {"1,10,nan", false, P::Default, 0, 0, 0, nullptr},
      {"1,10,2,3", false, P::Default, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string problem;
    const auto m = DisplayMapping::Parse(c.text, &problem);
    ASSERT_EQ(m.has_value(), c.valid);
    if (!c.valid) {
      EXPECT_FALSE(problem.empty());
      continue;
    }
    EXPECT_EQ(m->Kind, c.kind);
    if (c.kind == P::Fixed) {
      EXPECT_EQ(m->Black, c.black);
      EXPECT_EQ(m->White, c.white);
      EXPECT_DOUBLE_EQ(m->Gamma, c.gamma);
    }
    EXPECT_EQ(m->ToText(), c.written);
    EXPECT_EQ(DisplayMapping::Parse(m->ToText()), m);
  }
  std::string problem;
  DisplayMapping::Parse("9,3", &problem);
  EXPECT_EQ(problem, "a black point below the white point");
}

TEST(DisplayMappingTest, ChannelNamesGoBothWays) {
  for (const DisplayChannel c : {DisplayChannel::All, DisplayChannel::Red, DisplayChannel::Green, DisplayChannel::Blue})
    EXPECT_EQ(DisplayChannelNamed(DisplayChannelName(c)), c);
  EXPECT_FALSE(DisplayChannelNamed("Red").has_value());
  EXPECT_FALSE(DisplayMapping{}.ToText().size());
  EXPECT_TRUE(DisplayMapping{}.IsIdentity());
  DisplayMapping red;
  red.Channel = DisplayChannel::Red;
  EXPECT_FALSE(red.IsIdentity());
}

TEST(DisplayMappingTest, ShownLevelFollowsBlackWhiteAndGamma) {
  struct Case {
    DisplayLevels levels;
    std::uint32_t value;
    std::uint8_t shown;
  };
  const Case cases[] = {
      {{0, 255, 1.0}, 0, 0},         {{0, 255, 1.0}, 77, 77},      {{0, 255, 1.0}, 255, 255},
      {{50, 150, 1.0}, 49, 0},       {{50, 150, 1.0}, 50, 0},      {{50, 150, 1.0}, 100, 128},
      {{50, 150, 1.0}, 150, 255},    {{50, 150, 1.0}, 200, 255},   {{0, 100, 2.0}, 25, 128},
      {{0, 100, 0.5}, 50, 64},       {{0, 100, 2.0}, 0, 0},        {{0, 100, 2.0}, 100, 255},
      {{100, 1000, 1.0}, 1000, 255}, {{100, 1000, 1.0}, 550, 128}, {{100, 1000, 1.0}, 65535, 255},
      {{255, 255, 1.0}, 254, 0},     {{255, 255, 1.0}, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels.Black) + ".." + std::to_string(c.levels.White) + " g" +
                 std::to_string(c.levels.Gamma) + " v" + std::to_string(c.value));
    EXPECT_EQ(ShownLevel(c.value, c.levels), c.shown);
  }
}

TEST(DisplayMappingTest, ATableOverAStretchedPictureWorksInItsSixteenBitUnits) {
  // The bytes of a picture stretched from 100 to 1000 stand for those values.
  const DisplayUnits units = DisplayUnits::Stretched(100, 1000);
  EXPECT_EQ(units.ValueOf(0), 100u);
  EXPECT_EQ(units.ValueOf(255), 1000u);
  EXPECT_EQ(units.Largest(), 65535u);
  // The stretch itself as a mapping changes no byte.
  const DisplayTable same({100, 1000, 1.0}, units);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(same[static_cast<std::uint8_t>(b)], b) << b;
  // Points inside the stretch spread what lies between them over 0..255.
  const DisplayTable narrow({550, 1000, 1.0}, units);
  EXPECT_EQ(narrow[0], 0);
  EXPECT_EQ(narrow[127], 0);
  EXPECT_EQ(narrow[255], 255);
  EXPECT_NEAR(narrow[191], 128, 2);
  // Eight-bit units with the whole range are the identity.
  const DisplayTable identity({0, 255, 1.0}, DisplayUnits::Bytes());
  for (int b = 0; b < 256; ++b) EXPECT_EQ(identity[static_cast<std::uint8_t>(b)], b) << b;
}

TEST(DisplayMappingTest, TheTableMapsTheChannelsShownOnScreenAndInABitmap) {
  // Frame pixels of blue 10, green 100, red 200; a bitmap of red 10, green
  // 100, blue 200 (0x00BBGGRR 0xC8640A).
  struct Case {
    DisplayChannel channel;
    std::uint8_t b, g, r;  // the frame pixel after
    Colour bitmap;         // the bitmap pixel after
  };
  const Case cases[] = {
      {DisplayChannel::All, 10, 100, 200, 0xC8640A},
      {DisplayChannel::Red, 200, 200, 200, 0x0A0A0A},
      {DisplayChannel::Green, 100, 100, 100, 0x646464},
      {DisplayChannel::Blue, 10, 10, 10, 0xC8C8C8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DisplayChannelName(c.channel));
    const DisplayTable table({0, 255, 1.0, c.channel}, DisplayUnits::Bytes());
    // A frame of 3 x 2 pixels of which only the middle one of the first row is mapped.
    std::vector<std::uint8_t> frame(3 * 2 * 4);
    for (std::size_t i = 0; i < frame.size(); i += 4) {
      frame[i] = 10;
      frame[i + 1] = 100;
      frame[i + 2] = 200;
      frame[i + 3] = 0xFF;
    }
    table.ApplyToFrame({frame.data(), 12, 3, 2, 4}, 1, 2, 0, 1);
    EXPECT_EQ(frame[4], c.b);
    EXPECT_EQ(frame[5], c.g);
    EXPECT_EQ(frame[6], c.r);
    EXPECT_EQ(frame[7], 0xFF);
    EXPECT_EQ(frame[2], 200);  // outside the rectangle
    EXPECT_EQ(frame[18], 200);

    for (const int bits : {24, 32}) {
      Bitmap bitmap = Bitmap::Filled(2, 1, bits, 0xC8640A);
      const Bitmap shared = bitmap;  // a save's working copy shares the picture's pixels
      table.ApplyToBitmap(bitmap);
      EXPECT_EQ(bitmap.PixelColour(1, 0), c.bitmap) << bits;
      EXPECT_EQ(shared.PixelColour(1, 0), 0xC8640Au) << "the shared picture changed";
    }
  }
  // Gamma and points change the values themselves.
  const DisplayTable brighter({0, 200, 2.0}, DisplayUnits::Bytes());
  std::uint8_t pixel[4] = {50, 200, 250, 0xFF};
  brighter.ApplyToFrame({pixel, 4, 1, 1, 4}, 0, 1, 0, 1);
  EXPECT_EQ(pixel[0], 128);
  EXPECT_EQ(pixel[1], 255);
  EXPECT_EQ(pixel[2], 255);
}

TEST(DisplayMappingTest, QuantilesLeaveAFewStrayValuesOut) {
  // 100 x 100: background 100, 500 cell pixels at 1000, one hot pixel and one dead one.
  std::vector<std::uint16_t> samples(10000, 100);
  for (int i = 0; i < 500; ++i) samples[static_cast<std::size_t>(i) * 20] = 1000;
  samples[7] = 65535;
  samples[8] = 0;
  const SampleHistogram grey = SampleHistogram::OfSamples(samples, 1);
  EXPECT_EQ(grey.Quantiles(DisplayChannel::All), (SamplePoints{100, 1000}));
  // Fewer than a thousand samples leave nothing out: the extremes are the points.
  const std::vector<std::uint16_t> few = {5, 9, 400, 7};
  EXPECT_EQ(SampleHistogram::OfSamples(few, 1).Quantiles(DisplayChannel::All), (SamplePoints{5, 400}));
  EXPECT_EQ(QuantilePoints({}), (SamplePoints{0, 0}));
  const std::vector<std::uint64_t> none(256, 0);
  EXPECT_EQ(QuantilePoints(none), (SamplePoints{0, 0}));
  // Exactly a thousandth of the samples lie below Low and above High.
  std::vector<std::uint64_t> counts(256, 0);
  counts[1] = 2;
  counts[2] = 1;
  counts[50] = 1994;
  counts[253] = 1;
  counts[254] = 2;
  EXPECT_EQ(QuantilePoints(counts), (SamplePoints{2, 253}));
}

TEST(DisplayMappingTest, HistogramsCountEachChannel) {
  // Red, green, blue per pixel.
  const std::vector<std::uint16_t> rgb = {1, 2, 3, 1, 5, 6};
  const SampleHistogram deep = SampleHistogram::OfSamples(rgb, 3);
  EXPECT_EQ(deep.Levels(), 65536u);
  EXPECT_EQ(deep.Shown(DisplayChannel::Red)[1], 2u);
  EXPECT_EQ(deep.Shown(DisplayChannel::Green)[5], 1u);
  EXPECT_EQ(deep.Shown(DisplayChannel::Blue)[3], 1u);
  EXPECT_EQ(deep.Shown(DisplayChannel::All)[1], 2u);
  EXPECT_EQ(deep.Quantiles(DisplayChannel::Blue), (SamplePoints{3, 6}));

  Bitmap bitmap = Bitmap::Filled(3, 2, 32, 0x30201);  // red 1, green 2, blue 3
  bitmap.MutableRow(1)[2] = 200;                      // one red of 200
  const SampleHistogram bytes = SampleHistogram::OfBitmap(bitmap);
  EXPECT_EQ(bytes.Levels(), 256u);
  EXPECT_EQ(bytes.Shown(DisplayChannel::Red)[1], 5u);
  EXPECT_EQ(bytes.Shown(DisplayChannel::Red)[200], 1u);
  EXPECT_EQ(bytes.Shown(DisplayChannel::Green)[2], 6u);
  EXPECT_EQ(bytes.Shown(DisplayChannel::Blue)[3], 6u);
  EXPECT_EQ(bytes.Shown(DisplayChannel::All)[200], 1u);
  EXPECT_EQ(bytes.Quantiles(DisplayChannel::Red), (SamplePoints{1, 200}));
}

// The view at 100 % maps the picture as it copies it: the frame is the
// unmapped one with the table run over the picture's part, and the
// background and the markers stay as they are.
TEST(DisplayMappingTest, TheActualSizeViewMapsThePictureAloneAsItPaintsIt) {
  const Marker marker{10, 5, 12, 12, kClassColours[0]};
  for (const int bits : {24, 32})
    for (const DisplayChannel channel : {DisplayChannel::All, DisplayChannel::Blue}) {
      SCOPED_TRACE(std::to_string(bits) + " " + DisplayChannelName(channel));
      Bitmap picture(30, 20, bits);
      for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 30; ++x) {
          std::uint8_t* p = picture.MutableRow(y) + x * (bits / 8);
          p[0] = static_cast<std::uint8_t>(x * 8);
          p[1] = static_cast<std::uint8_t>(y * 12);
          p[2] = static_cast<std::uint8_t>(x + y);
        }
      const DisplayTable table({30, 180, 0.7, channel}, DisplayUnits::Bytes());
      std::vector<std::uint8_t> mapped(40 * 30 * 4), expected(40 * 30 * 4);
      const RasterTarget mappedFrame{mapped.data(), 160, 40, 30, 4}, expectedFrame{expected.data(), 160, 40, 30, 4};
      MarkerRaster raster;
      RenderView(mappedFrame, picture, std::span(&marker, 1), 4, 6, 0x00FF00, raster, {}, &table);
      RenderView(expectedFrame, picture, {}, 4, 6, 0x00FF00, raster);
      table.ApplyToFrame(expectedFrame, 4, 34, 6, 26);
      raster.DrawAll(
          expectedFrame, std::span(&marker, 1), 4, 6, [](Colour c) { return EncodeColour(c, 4, 0xFF); },
          EncodeColour(0, 4, 0xFF));
      EXPECT_EQ(mapped, expected);
      EXPECT_EQ(mapped[1], 0xFF);  // the background, green, untouched
    }
}

}  // namespace
}  // namespace punctara
