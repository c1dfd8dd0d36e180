// The TIFF reader: every listed layout and compression lands as the colours
// the file holds (exact greys, white-is-zero inverted, alpha dropped, colour
// maps kept, 16-bit stretched), tiles like strips, the first page only, and
// turned as its orientation tag says.
#include "image/TiffReader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "ProgressRecorder.h"
#include "common/Error.h"
#include "support/PngTiffFixtures.h"

namespace punctara {
namespace {

using test::MessageOf;
using test::TiffPage;

// Synthetic TIFF pages go through DecodeTiff in memory, and the bitmaps that come back are
// compared with colours worked out beside the samples. Build turns one Case into both the page to
// encode and the pixels and palette to expect, and ExpectPixels checks the two against each other.
// The other tests fill a TiffPage by hand, because their expected colours are approximate or
// depend on sign, orientation, page order or progress. Samples are listed pixel by pixel, top row
// first, even where the page asks for separate planes.
constexpr std::uint16_t kDeep[5] = {1000, 1500, 2000, 2500, 3000};
// What kDeep shows as once its smallest value is stretched to 0 and its largest to 255, rounded to
// nearest: 1500 gives 500 * 255 / 2000 = 63.75, so 64, and 2000 gives 127.5, so 128. The entries
// pair up by index, and the stretch holds only if a picture contains both 1000 and 3000.
constexpr std::uint8_t kDeepShown[5] = {0, 64, 128, 191, 255};

enum class Kind { Grey, WhiteIsZero, Palette, OldPalette, Rgb };

// One row of the layout table. The rows are initialised by position, so a new field belongs at the
// end, with a default; put elsewhere, it would shift the values of the rows that spell out later
// fields.
struct Case {
  const char* Name;
  Kind Type;
  std::uint16_t Bits;
  // Samples per pixel beyond the colour ones; they are stored but must leave no trace in the
  // expected colours.
  std::uint16_t Extra = 0;
  std::uint16_t Compression = COMPRESSION_NONE;
  // Tile edge in pixels, or 0 for strips. It also picks the picture size in Build.
  std::uint32_t Tile = 0;
  std::uint16_t Planar = PLANARCONFIG_CONTIG;
  bool BigEndian = false;
};

// What goes into the encoder and what must come out of the decoder, built together so that they
// cannot drift apart.
struct Built {
  TiffPage Page;
  std::vector<Colour> Expected;  // 0x00BBGGRR, as PixelColour gives
  // Stays empty for grey and RGB, and ExpectPixels then requires the decoded bitmap to have no
  // palette either.
  std::vector<PaletteEntry> Palette;
};

// Red sits in the lowest byte: Rgb(200, 100, 50) is 0x3264C8. Arguments must be within 0 to 255,
// since nothing is masked and a larger one would spill into the next channel.
Colour Rgb(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }

Built Build(const Case& c) {
  Built b;
  TiffPage& p = b.Page;
  // With tiles of 16, a picture of 20 by 18 needs two tiles each way, and those at the right and
  // bottom are only partly covered (4 columns, 2 rows), so the padding must be cut off. At 5
  // pixels wide, rows of 1-, 2- and 4-bit samples end in the middle of a byte.
  p.Width = c.Tile ? 20 : 5;
  p.Height = c.Tile ? 18 : 3;
  p.Bits = c.Bits;
  p.Compression = c.Compression;
  p.TileSize = c.Tile;
  p.Planar = c.Planar;
  p.BigEndian = c.BigEndian;
  p.ExtraSamples = c.Extra;
  const bool rgb = c.Type == Kind::Rgb;
  p.SamplesPerPixel = static_cast<std::uint16_t>((rgb ? 3 : 1) + c.Extra);
  p.Photometric = rgb                           ? PHOTOMETRIC_RGB
                  : c.Type == Kind::WhiteIsZero ? PHOTOMETRIC_MINISWHITE
                  : c.Type == Kind::Grey        ? PHOTOMETRIC_MINISBLACK
                                                : PHOTOMETRIC_PALETTE;
  // Number of values a sample can take. It is 0 for 16 bits, where the kDeep tables are used
  // instead, so the divisions by levels below must stay out of the 16-bit branches, and a palette
  // case needs fewer than 16 bits.
  const unsigned levels = c.Bits == 16 ? 0 : 1u << c.Bits;
  if (c.Type == Kind::Palette || c.Type == Kind::OldPalette) {
    // A TIFF colour map holds all the reds, then all the greens, then all the blues, each run
    // being levels long.
    p.ColourMap.resize(3 * levels);
    for (unsigned k = 0; k < levels; ++k) {
      const unsigned r = k * 40 % 256, g = 255 - k, bl = k * 3 % 256;
      // Colour map entries are 16 bits wide, and 257 spreads a byte over the full range: 200
      // becomes 51400, which is 0xC8C8. The old kind stores the bare byte, so the decoder has to
      // notice that no entry exceeds 255; both kinds expect the same palette.
      const unsigned scale = c.Type == Kind::Palette ? 257 : 1;
      p.ColourMap[k] = static_cast<std::uint16_t>(r * scale);
      p.ColourMap[levels + k] = static_cast<std::uint16_t>(g * scale);
      p.ColourMap[2 * levels + k] = static_cast<std::uint16_t>(bl * scale);
      b.Palette.push_back(
          PaletteEntry{static_cast<std::uint8_t>(bl), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r), 0});
    }
  }
  const std::size_t pixels = std::size_t{p.Width} * p.Height;
  for (std::size_t i = 0; i < pixels; ++i) {
    if (rgb) {
      unsigned shown[3];
      for (std::size_t ch = 0; ch < 3; ++ch) {
        if (c.Bits == 16) {
          // Each channel starts one step further along kDeep, so the channels of a pixel differ
          // while each still covers 1000 to 3000 within the picture. The kDeepShown values are
          // therefore right for all three.
          p.Samples.push_back(kDeep[(i + ch) % 5]);
          shown[ch] = kDeepShown[(i + ch) % 5];
        } else {
          // The channels get different slopes and offsets, so swapped or shifted channels show up:
          // pixel 0 is 0, 100, 200 and pixel 1 is 37, 191, 89.
          shown[ch] = (i * (37 + ch * 54) + ch * 100) % 256;
          p.Samples.push_back(static_cast<std::uint16_t>(shown[ch]));
        }
      }
      b.Expected.push_back(Rgb(shown[0], shown[1], shown[2]));
    } else if (c.Type == Kind::Grey || c.Type == Kind::WhiteIsZero) {
      unsigned shown;
      if (c.Bits == 16) {
        p.Samples.push_back(kDeep[i % 5]);
        shown = kDeepShown[i % 5];
      } else {
        // The step of 7 is odd and levels is a power of two, so the ramp visits every level before
        // it repeats, given enough pixels; with 1 bit it alternates 0 and 1.
        const unsigned v = i * 7 % levels;
        p.Samples.push_back(static_cast<std::uint16_t>(v));
        // Exact for every depth used here, since 1, 3, 15 and 255 all divide 255: a 2-bit 2 shows
        // as 170 and a 4-bit 5 as 85.
        shown = v * 255 / (levels - 1);
      }
      // The inversion comes after the stretch for 16 bits: 2000 stretches to 128 and then shows as
      // 127.
      if (c.Type == Kind::WhiteIsZero) shown = 255 - shown;
      b.Expected.push_back(Rgb(shown, shown, shown));
    } else {
      const unsigned k = i * 5 % levels;
      p.Samples.push_back(static_cast<std::uint16_t>(k));
      b.Expected.push_back(Rgb(b.Palette[k].Red, b.Palette[k].Green, b.Palette[k].Blue));
    }
    // Extra samples follow the colour samples of their pixel. In the 16-bit case they stay below
    // 256, well under the 1000 where the colours start, so a decoder that let alpha into the
    // stretch range would get every colour wrong.
    for (int e = 0; e < c.Extra; ++e) p.Samples.push_back(static_cast<std::uint16_t>(i * 50 % 256));
  }
  return b;
}

// A failed ASSERT here leaves only this function, so the caller goes on with its next case. The
// size checks come first because the loops index Expected by the bitmap's own width and height.
void ExpectPixels(const Bitmap& bitmap, const Built& b) {
  ASSERT_EQ(bitmap.BitsPerPixel(), 24);
  ASSERT_EQ(bitmap.Width(), static_cast<std::int32_t>(b.Page.Width));
  ASSERT_EQ(bitmap.Height(), static_cast<std::int32_t>(b.Page.Height));
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      ASSERT_EQ(bitmap.PixelColour(x, y),
                b.Expected[static_cast<std::size_t>(y) * b.Page.Width + static_cast<std::size_t>(x)])
          << "pixel " << x << ", " << y;
    }
  }
  // Palette pictures are expanded to 24 bits like the rest, yet their colour map must still come
  // along, in the file's order.
  ASSERT_EQ(bitmap.Palette.size(), b.Palette.size());
  for (std::size_t i = 0; i < b.Palette.size(); ++i) {
    EXPECT_EQ(bitmap.Palette[i].Blue, b.Palette[i].Blue);
    EXPECT_EQ(bitmap.Palette[i].Green, b.Palette[i].Green);
    EXPECT_EQ(bitmap.Palette[i].Red, b.Palette[i].Red);
  }
}

TEST(TiffReaderTest, EveryListedLayoutGivesTheStoredColours) {
  const Case cases[] = {
      {"grey 1", Kind::Grey, 1},
      {"grey 1 white is zero", Kind::WhiteIsZero, 1},
      {"grey 2", Kind::Grey, 2},
      {"grey 4", Kind::Grey, 4},
      {"grey 8", Kind::Grey, 8},
      {"grey 8 white is zero", Kind::WhiteIsZero, 8},
      {"grey 16 stretched", Kind::Grey, 16},
      {"grey 16 white is zero", Kind::WhiteIsZero, 16},
      {"grey 16 big-endian", Kind::Grey, 16, 0, COMPRESSION_NONE, 0, PLANARCONFIG_CONTIG, true},
      {"grey + alpha 8", Kind::Grey, 8, 1},
      {"palette 1", Kind::Palette, 1},
      {"palette 4", Kind::Palette, 4},
      {"palette 8", Kind::Palette, 8},
      {"palette 8 with 8-bit colour map", Kind::OldPalette, 8},
      {"RGB 8", Kind::Rgb, 8},
      {"RGB 16 stretched", Kind::Rgb, 16},
      {"RGBA 8", Kind::Rgb, 8, 1},
      {"RGBA 16", Kind::Rgb, 16, 1},
      {"RGB 8 LZW", Kind::Rgb, 8, 0, COMPRESSION_LZW},
      {"RGB 8 Deflate", Kind::Rgb, 8, 0, COMPRESSION_ADOBE_DEFLATE},
      {"RGB 8 PackBits", Kind::Rgb, 8, 0, COMPRESSION_PACKBITS},
      {"grey 16 LZW", Kind::Grey, 16, 0, COMPRESSION_LZW},
      {"RGB 8 tiles", Kind::Rgb, 8, 0, COMPRESSION_LZW, 16},
      {"grey 1 tiles", Kind::Grey, 1, 0, COMPRESSION_NONE, 16},
      {"RGB 16 tiles", Kind::Rgb, 16, 0, COMPRESSION_NONE, 16},
      {"palette 4 tiles", Kind::Palette, 4, 0, COMPRESSION_PACKBITS, 16},
      {"RGB 8 separate planes", Kind::Rgb, 8, 0, COMPRESSION_NONE, 0, PLANARCONFIG_SEPARATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Built b = Build(c);
    ExpectPixels(DecodeTiff(test::EncodeTiff({b.Page})), b);
  }
}

// JPEG is lossy, so each picture is a single flat colour, which leaves little but rounding error,
// and a channel may be off by 3.
TEST(TiffReaderTest, JpegCompressedPicturesComeBackCloseToTheirColours) {
  const struct {
    const char* name;
    std::uint16_t photometric, samples;
    // Both colour cases hand over RGB samples with an RGB photometric; this flag is what sets them
    // apart.
    bool fromRgb;
    Colour colour;
  } cases[] = {
      {"grey", PHOTOMETRIC_MINISBLACK, 1, false, 0x7A7A7A},
      {"YCbCr", PHOTOMETRIC_RGB, 3, true, Rgb(200, 100, 50)},
      {"RGB", PHOTOMETRIC_RGB, 3, false, Rgb(30, 160, 220)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiffPage p{.Width = 24,
               .Height = 16,
               .SamplesPerPixel = c.samples,
               .Photometric = c.photometric,
               .Compression = COMPRESSION_JPEG,
               .RowsPerStrip = 16,
               .JpegFromRgb = c.fromRgb};
    for (int i = 0; i < 24 * 16; ++i) {
      if (c.samples == 1)
        p.Samples.push_back(0x7A);
      else
        p.Samples.insert(p.Samples.end(),
                         {static_cast<std::uint16_t>(c.colour & 0xFF), static_cast<std::uint16_t>(c.colour >> 8 & 0xFF),
                          static_cast<std::uint16_t>(c.colour >> 16)});
    }
    const Bitmap bitmap = DecodeTiff(test::EncodeTiff({p}));
    ASSERT_EQ(bitmap.Width(), 24);
    // The first pixel, the last one and one inside are enough for a flat picture.
    for (const auto& [x, y] : {std::pair{0, 0}, {23, 15}, {11, 7}}) {
      const Colour got = bitmap.PixelColour(x, y);
      // Channels are compared one at a time, because in the packed value a blue that is off by one
      // would count as 65536.
      for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(c.colour >> shift & 0xFF), 3);
      }
    }
  }
}

TEST(TiffReaderTest, SignedSamplesShowTheMostNegativeAsBlack) {
  // A ramp through zero: the most negative value is black, zero mid-grey and
  // the most positive white, with no jump from white to black at zero.
  const std::vector<unsigned> shown = {0, 64, 127, 128, 129, 192, 255};
  const struct {
    const char* name;
    std::uint16_t bits, samples, photometric;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
  } cases[] = {
      {"grey 8", 8, 1, PHOTOMETRIC_MINISBLACK},
      {"RGB 8", 8, 3, PHOTOMETRIC_RGB},
      {"RGB 8 separate planes", 8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE},
      {"grey 16", 16, 1, PHOTOMETRIC_MINISBLACK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiffPage p{.Width = static_cast<std::uint32_t>(shown.size()),
               .Height = 2,
               .Bits = c.bits,
               .SamplesPerPixel = c.samples,
               .Photometric = c.photometric,
               .Planar = c.planar,
               .Format = SAMPLEFORMAT_INT};
    // Two equal rows are stored and the second is checked, so the conversion has to reach beyond
    // the first row.
    for (int row = 0; row < 2; ++row) {
      for (unsigned g : shown) {
        // Two's complement in the sample's width; the 16-bit ramp spans the
        // whole range, so its stretch is plain.
        const int value = c.bits == 16 ? static_cast<int>(g * 257) - 32768 : static_cast<int>(g) - 128;
        for (std::uint16_t k = 0; k < c.samples; ++k)
          p.Samples.push_back(static_cast<std::uint16_t>(value & ((1 << c.bits) - 1)));
      }
    }
    const Bitmap bitmap = DecodeTiff(test::EncodeTiff({p}));
    ASSERT_EQ(bitmap.Width(), static_cast<std::int32_t>(shown.size()));
    for (std::size_t x = 0; x < shown.size(); ++x) {
      EXPECT_EQ(bitmap.PixelColour(static_cast<std::int64_t>(x), 1), Rgb(shown[x], shown[x], shown[x]))
          << "pixel " << x;
    }
  }
}

TEST(TiffReaderTest, CmykYCbCrAndLabComeBackAsTheirColours) {
  // Through libtiff's colour conversion, in bands of strips or tiles that
  // do not divide the picture evenly.
  const struct {
    const char* name;
    std::uint16_t photometric, samples;
    std::vector<std::vector<std::uint16_t>> stored;  // one pixel each
    // Matches stored by index. The YCbCr pixel {76, 85, 255}, for example, has red 76 + 1.402 *
    // 127, about 254, while its green and blue come out near 0.
    std::vector<Colour> shown;
  } kinds[] = {
      {"CMYK",
       PHOTOMETRIC_SEPARATED,
       4,
       {{0, 0, 0, 0}, {0, 0, 0, 255}, {0, 255, 255, 0}, {255, 0, 255, 0}, {0, 0, 0, 128}},
       {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(127, 127, 127)}},
      {"YCbCr",
       PHOTOMETRIC_YCBCR,
       3,
       {{255, 128, 128}, {0, 128, 128}, {76, 85, 255}, {29, 255, 107}},
       {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(254, 0, 0), Rgb(0, 0, 255)}},
      // libtiff takes Lab's white to be D50's and shows it as sRGB: a warm white.
      {"CIE Lab", PHOTOMETRIC_CIELAB, 3, {{255, 0, 0}, {0, 0, 0}}, {Rgb(255, 252, 222), Rgb(0, 0, 0)}},
  };
  for (const auto& k : kinds) {
    for (const std::uint32_t tile : {0u, 16u}) {
      // libtiff writes YCbCr and Lab tiles with byte counts its own reader
      // refuses; CMYK tiles stand for the tiled bands.
      if (tile != 0 && k.photometric != PHOTOMETRIC_SEPARATED) continue;
      SCOPED_TRACE(std::string(k.name) + (tile ? ", tiles" : ", strips"));
      // Seven rows in strips of 3 leave a last strip of a single row. Subsampling of 1 keeps a
      // chroma pair for each pixel; TIFF's default of 2 by 2 would blend neighbours, which have
      // different colours here.
      TiffPage p{.Width = tile ? 20u : 5u,
                 .Height = tile ? 18u : 7u,
                 .SamplesPerPixel = k.samples,
                 .Photometric = k.photometric,
                 .TileSize = tile,
                 .RowsPerStrip = 3,
                 .YCbCrSubsampling = static_cast<std::uint16_t>(k.photometric == PHOTOMETRIC_YCBCR ? 1 : 0)};
      const std::size_t pixels = std::size_t{p.Width} * p.Height;
      for (std::size_t i = 0; i < pixels; ++i) {
        // The stored pixels repeat across row ends. Four YCbCr colours in rows of 5 make each row
        // start one colour later than the row above, so a band put in the wrong place shows.
        const auto& s = k.stored[i % k.stored.size()];
        p.Samples.insert(p.Samples.end(), s.begin(), s.end());
      }
      Bitmap bitmap;
      // MessageOf gives "no error" when nothing is thrown, so a refusal by the decoder is reported
      // with its own text and case name.
      ASSERT_EQ(MessageOf([&] { bitmap = DecodeTiff(test::EncodeTiff({p})); }), "no error");
      ASSERT_EQ(bitmap.Width(), static_cast<std::int32_t>(p.Width));
      ASSERT_EQ(bitmap.Height(), static_cast<std::int32_t>(p.Height));
      for (std::size_t i = 0; i < pixels; ++i) {
        const Colour want = k.shown[i % k.shown.size()];
        const Colour got =
            bitmap.PixelColour(static_cast<std::int64_t>(i % p.Width), static_cast<std::int64_t>(i / p.Width));
        for (int shift : {0, 8, 16}) {
          ASSERT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), 3)
              << "pixel " << i << ": " << std::hex << got << " for " << want;
        }
      }
    }
  }
}

TEST(TiffReaderTest, OrientationTagTurnsThePicture) {
  // Stored: a b c / d e f as greys 10..60; expected rows as shown on screen.
  const struct {
    std::uint16_t orientation;
    // Orientations 5 to 8 swap the sides, so the 3 by 2 picture becomes 2 wide and 3 high. With 6,
    // for example, the stored left column read upwards, 40 10, becomes the top row.
    std::int32_t width;
    std::vector<std::uint8_t> shown;
  } cases[] = {
      {1, 3, {10, 20, 30, 40, 50, 60}}, {2, 3, {30, 20, 10, 60, 50, 40}}, {3, 3, {60, 50, 40, 30, 20, 10}},
      {4, 3, {40, 50, 60, 10, 20, 30}}, {5, 2, {10, 40, 20, 50, 30, 60}}, {6, 2, {40, 10, 50, 20, 60, 30}},
      {7, 2, {60, 30, 50, 20, 40, 10}}, {8, 2, {30, 60, 20, 50, 10, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    TiffPage p{.Width = 3,
               .Height = 2,
               .SamplesPerPixel = 1,
               .Photometric = PHOTOMETRIC_MINISBLACK,
               .Orientation = c.orientation,
               .Samples = {10, 20, 30, 40, 50, 60}};
    const Bitmap bitmap = DecodeTiff(test::EncodeTiff({p}));
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), 6 / c.width);
    for (std::int32_t i = 0; i < 6; ++i) {
      const unsigned g = c.shown[static_cast<std::size_t>(i)];
      EXPECT_EQ(bitmap.PixelColour(i % c.width, i / c.width), Rgb(g, g, g)) << "shown pixel " << i;
    }
  }
}

TEST(TiffReaderTest, OnlyTheFirstPageOfSeveralIsRead) {
  std::vector<TiffPage> pages;
  // The pages differ in grey and in width (8, 6 and 5), so either one tells which page was read.
  for (std::uint16_t v : {200, 100, 50}) {
    pages.push_back(TiffPage{.Width = 4u + v / 50,
                             .Height = 2,
                             .SamplesPerPixel = 1,
                             .Photometric = PHOTOMETRIC_MINISBLACK,
                             .Samples = std::vector<std::uint16_t>((4u + v / 50) * 2, v)});
  }
  const Bitmap bitmap = DecodeTiff(test::EncodeTiff(pages));
  EXPECT_EQ(bitmap.Width(), 8);
  // The last pixel of the first page, 200 being 0xC8; column 7 does not exist on the other two.
  EXPECT_EQ(bitmap.PixelColour(7, 1), 0xC8C8C8u);
}

// Progress must count to 640 picture rows both ways, although the data comes as 320 strips of 2
// rows or as 40 rows of tiles.
TEST(TiffReaderTest, ReportsRowsAsProgressForStripsAndTiles) {
  for (std::uint32_t tile : {0u, 16u}) {
    SCOPED_TRACE(tile);
    TiffPage p{.Width = 32,
               .Height = 640,
               .SamplesPerPixel = 1,
               .Photometric = PHOTOMETRIC_MINISBLACK,
               .TileSize = tile,
               .RowsPerStrip = 2,
               .Samples = std::vector<std::uint16_t>(32 * 640, 9)};
    test::ProgressRecorder recorder;
    DecodeTiff(test::EncodeTiff({p}), &recorder);
    test::ExpectCompleteReports(recorder, 640);
  }
}

}  // namespace
}  // namespace punctara
