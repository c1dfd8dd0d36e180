// Tests of the image command cores: choosing the codec by extension key,
// what a failed open leaves, masks, and saving with the markers burned in.
#include "image/ImageFiles.h"

#include <gtest/gtest.h>

#include "common/Error.h"
#include "image/BmpReader.h"
#include "image/JpegReader.h"
#include "image/PngReader.h"
#include "image/TiffReader.h"
#include "support/BmpBuilder.h"
#include "support/JpegFixture.h"
#include "support/PngTiffFixtures.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::Bytes;
using test::MessageOf;

// A Colour holds red in the lowest byte, then green, then blue, so 0xFF0000 further down is blue.
constexpr Colour kRed = 0x0000FF, kWhite = 0xFFFFFF;

Bytes ColourJpeg() {
  return test::MakeJpeg(24, 16, {}, [](int, int, JSAMPLE* p) { p[0] = 200, p[1] = 100, p[2] = 50; });
}
Bytes GreyJpeg() {
  // The grey rises by 10 per column and ends at 23 x 10 = 230, so it never overflows the sample.
  return test::MakeJpeg(24, 16, {1, JCS_GRAYSCALE}, [](int x, int, JSAMPLE* p) { *p = static_cast<JSAMPLE>(x * 10); });
}
// The two pixels are indexes 3 and 4; the zeros after them pad the row to 4 bytes.
Bytes EightBitBmp() { return test::BmpBuilder().Info(2, 1, 8).Ramp(256).Pixels({3, 4, 0, 0}).Build(); }
// 3 x 1 pictures: a palette PNG of 4 colours, a grey PNG, a 16-colour TIFF.
Bytes PalettePng() {
  // The samples are palette indexes. Index 2 is unused, yet the tests expect all four colours to
  // survive, so the palette is not reduced to the colours in use.
  return test::EncodePng({.Width = 3,
                          .Height = 1,
                          .ColourType = PNG_COLOR_TYPE_PALETTE,
                          .Depth = 2,
                          .Samples = {0, 1, 3},
                          .Palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}});
}
Bytes GreyPng() {
  return test::EncodePng(
      {.Width = 3, .Height = 1, .ColourType = PNG_COLOR_TYPE_GRAY, .Depth = 8, .Samples = {0, 9, 255}});
}
Bytes PaletteTiff() {
  test::TiffPage page{.Width = 3,
                      .Height = 1,
                      .Bits = 4,
                      .SamplesPerPixel = 1,
                      .Photometric = PHOTOMETRIC_PALETTE,
                      .Compression = COMPRESSION_LZW,
                      .Samples = {0, 5, 15}};
  // A TIFF colour map holds 16-bit values, one each for red, green and blue per colour: 3 x 16 =
  // 48 for 4-bit pixels.
  page.ColourMap.assign(48, 0x8000);
  return test::EncodeTiff({page});
}

// A picture holding a 5 x 5 grey image, as after an earlier Open image.
Picture Opened() {
  Picture p;
  p.Assign(Bitmap::Filled(5, 5, 24, 0x808080));
  return p;
}

// The names mix upper and lower case, and one has no extension, which leads to the JPEG decoder.
// Every picture with pixels must end up at 24 bits while still carrying the palette of its source.
TEST(ImageFilesTest, OpenImageChoosesTheCodecByExtensionKey) {
  test::ScratchFolder folder;
  const struct {
    const char* name;
    Bytes bytes;
    std::int32_t width;  // 0: the picture becomes a 0 x 0 bitmap
    std::size_t palette;
  } cases[] = {
      {"photo.JPG", ColourJpeg(), 24, 0},  {"photo.jpeg", ColourJpeg(), 24, 0}, {"noextension", ColourJpeg(), 24, 0},
      {"grey.jpg", GreyJpeg(), 24, 236},   {"scan.Bmp", EightBitBmp(), 2, 256}, {"empty.bmp", {}, 0, 0},
      {"shot.PNG", PalettePng(), 3, 4},    {"grey.png", GreyPng(), 3, 0},       {"scan.tif", PaletteTiff(), 3, 16},
      {"scan.TIFF", PaletteTiff(), 3, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteBytes(folder / c.name, c.bytes);
    // Starting from a 5 x 5 picture shows that the old image is really replaced, even by an empty
    // BMP.
    Picture picture = Opened();
    OpenImageInto(picture, folder / c.name);
    const Bitmap& b = picture.Peek();
    EXPECT_EQ(b.Width(), c.width);
    EXPECT_EQ(b.IsEmpty(), c.width == 0);
    if (!b.IsEmpty()) {
      EXPECT_EQ(b.BitsPerPixel(), 24);
    }
    EXPECT_EQ(b.Palette.size(), c.palette);
  }
}

TEST(ImageFilesTest, FailedOpenLeavesThePictureAsItWas) {
  test::ScratchFolder folder;
  // The signature and the head of the first chunk, which announces 13 data bytes that never come.
  // This passes the signature check and fails later, as a cut file does.
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // A whole PNG and TIFF under the wrong name: the name picks the codec.
  const struct {
    const char* name;
    Bytes bytes;
    const char* message;
    bool emptyBecomesZeroSized;  // an empty picture was asked for its bitmap
  } cases[] = {
      {"image.jpg", GreyPng(), "JPEG error #52", false},
      {"image.png", png, "PNG image is cut short", false},
      {"image.tif", GreyPng(), "TIFF image is not valid: no TIFF header", false},
      {"image.Png", PaletteTiff(), "PNG image is not valid: no PNG signature", false},
      {"empty.png", {}, "PNG image is not valid: no PNG signature", false},
      {"empty.tiff", {}, "TIFF image is not valid: no TIFF header", false},
      {"x.jpg", EightBitBmp(), "JPEG error #52", false},
      {"x.bmp", ColourJpeg(), "Bitmap image is not valid", false},
      {"empty.jpg", {}, "JPEG error #41", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteBytes(folder / c.name, c.bytes);
    Picture opened = Opened();
    // This copy shares its pixels with the picture, so the check after the failure proves that the
    // bitmap was not even swapped for an equal one.
    const Bitmap before = opened.Peek();
    EXPECT_EQ(MessageOf([&] { OpenImageInto(opened, folder / c.name); }), c.message);
    EXPECT_TRUE(opened.Peek().SharesPixelsWith(before));
    EXPECT_EQ(opened.Peek().Width(), 5);

    Picture empty;
    EXPECT_EQ(MessageOf([&] { OpenImageInto(empty, folder / c.name); }), c.message);
    // A picture without a bitmap and a picture holding a 0 x 0 bitmap are different states.
    // IsEmpty on the picture is true only for the first, while the bitmap from Peek has no pixels
    // in both.
    EXPECT_EQ(empty.IsEmpty(), !c.emptyBecomesZeroSized);
    EXPECT_TRUE(empty.Peek().IsEmpty());
  }
  // The message names the path, and the picture stays without a bitmap, unlike the case of the
  // empty JPEG above.
  const std::string missing = folder / "missing.jpg";
  Picture picture;
  EXPECT_EQ(MessageOf([&] { OpenImageInto(picture, missing); }), "Cannot open file " + missing);
  EXPECT_TRUE(picture.IsEmpty());
}

TEST(ImageFilesTest, OpenMaskReadsOnlyBmpNamesAndOverlaysThem) {
  test::ScratchFolder folder;
  // Pixel bytes run blue, green, red, so the first pixel is red and the second white, followed by
  // two bytes of padding.
  const Bytes mask = test::BmpBuilder().Info(2, 1, 24).Pixels({0, 0, 255, 255, 255, 255, 0, 0}).Build();
  test::WriteBytes(folder / "mask.BMP", mask);
  test::WriteBytes(folder / "mask.dib", mask);
  test::WriteBytes(folder / "broken.bmp", {'B', 'M', 1});

  Picture untouched;
  // The content is the same valid bitmap as in mask.BMP, so only the name can cause the refusal.
  // It is reported by the return value, without an exception or a change to the picture.
  EXPECT_FALSE(OpenMaskInto(untouched, {625, 385}, folder / "mask.dib"));
  EXPECT_TRUE(untouched.IsEmpty());

  Picture picture = Opened();
  EXPECT_TRUE(OpenMaskInto(picture, {5, 5}, folder / "mask.BMP"));
  // The red mask pixel replaces the grey one, while the white one beside it lets the grey show
  // through.
  EXPECT_EQ(picture.Peek().PixelColour(0, 0), kRed);
  EXPECT_EQ(picture.Peek().PixelColour(1, 0), 0x808080u);

  const Bitmap before = picture.Peek();
  // An accepted name with damaged content throws instead of returning false, and the picture keeps
  // its pixels.
  EXPECT_EQ(MessageOf([&] { OpenMaskInto(picture, {5, 5}, folder / "broken.bmp"); }), "Stream read error");
  EXPECT_TRUE(picture.Peek().SharesPixelsWith(before));

  Picture fresh;
  EXPECT_TRUE(OpenMaskInto(fresh, {625, 385}, folder / "mask.BMP"));
  // A picture without a bitmap first gets a white one of the size passed in, and the mask is laid
  // over its top left corner.
  EXPECT_EQ(fresh.Peek().Width(), 625);
  EXPECT_EQ(fresh.Peek().PixelColour(0, 0), kRed);
  EXPECT_EQ(fresh.Peek().PixelColour(1, 0), kWhite);
}

// The saved pixels are 24-bit, so the table is only carried along and moves the pixel data by 4
// bytes per colour: 54 + 4 x 4 = 70 for the PNG and 54 + 4 x 16 = 118 for the TIFF. The grey PNG
// brings no palette, but the grey JPEG brings 236 entries.
TEST(ImageFilesTest, SavedBmpKeepsTheColourListOfItsSource) {
  test::ScratchFolder folder;
  const struct {
    const char* name;
    Bytes bytes;
    std::uint32_t offset, colours;
  } cases[] = {{"colour.jpg", ColourJpeg(), 54, 0}, {"eight.bmp", EightBitBmp(), 1078, 256},
               {"grey.jpg", GreyJpeg(), 998, 236},  {"palette.png", PalettePng(), 70, 4},
               {"grey.png", GreyPng(), 54, 0},      {"palette.tif", PaletteTiff(), 118, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteBytes(folder / c.name, c.bytes);
    Picture picture;
    OpenImageInto(picture, folder / c.name);
    SaveImageFile(folder / "out.bmp", picture, {});
    const Bytes out = test::ReadBytes(folder / "out.bmp");
    // Guards the header reads below, which reach up to byte 49.
    ASSERT_GT(out.size(), 54u);
    EXPECT_EQ(test::Get16(out, 28), 24u);
    EXPECT_EQ(test::Get32(out, 10), c.offset);
    EXPECT_EQ(test::Get32(out, 46), c.colours);
  }
}

TEST(ImageFilesTest, SaveImageBurnsMarkersIntoACopyInTheFormatOfTheKey) {
  test::ScratchFolder folder;
  Picture picture;
  picture.Assign(Bitmap::Filled(64, 48, 24, kWhite));
  const Bitmap shown = picture.Peek();
  // The marker starts at 10, 10 and is 20 wide and high, so the pixel at 20, 20 lies in its middle
  // and the one at 60, 40 well outside.
  const Marker markers[] = {{10, 10, 20, 20, kRed}};
  enum Format { Bmp, Jpeg, Png, Tiff };
  const struct {
    const char* name;
    Format format;
  } cases[] = {{"out.Bmp", Bmp},  {"out.jpg", Jpeg}, {"out.jpeg", Jpeg}, {"out.JPE", Jpeg},
               {"out.gif", Jpeg}, {"out.pNg", Png},  {"out.tif", Tiff},  {"out.TIFF", Tiff}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SaveImageFile(folder / c.name, picture, markers);
    const Bytes bytes = test::ReadBytes(folder / c.name);
    ASSERT_GT(bytes.size(), 2u);
    // The decoder follows the expected format, not the file name, so a file in another format
    // fails here. The .gif name expects JPEG, which is what a key without a codec of its own gets.
    const Bitmap back = c.format == Bmp    ? ReadBmp(bytes)
                        : c.format == Png  ? DecodePng(bytes)
                        : c.format == Tiff ? DecodeTiff(bytes)
                                           : DecodeJpeg(bytes);
    EXPECT_EQ(back.Width(), 64);
    const Colour centre = back.PixelColour(20, 20), corner = back.PixelColour(60, 40);
    if (c.format != Jpeg) {
      EXPECT_EQ(centre, kRed);
      EXPECT_EQ(corner, kWhite);
    } else {
      // JPEG does not keep exact colours, so bounds are checked instead: much red and little green
      // in the marker, much green in the white corner.
      EXPECT_GT(centre & 0xFF, 200u);
      EXPECT_LT(centre >> 8 & 0xFF, 60u);
      EXPECT_GT(corner >> 8 & 0xFF, 240u);
    }
  }
  // Markers are drawn into a copy, so the picture still shares its pixels with the bitmap taken
  // before the saves.
  EXPECT_TRUE(picture.Peek().SharesPixelsWith(shown));
  EXPECT_EQ(picture.Peek().PixelColour(20, 20), kWhite);
}

// With no pixels to save, BMP and JPEG give a 0-byte file; a PNG or TIFF
// file cannot be empty, so those are refused and the old file stays.
TEST(ImageFilesTest, EmptyPictureSavesZeroBytesOrIsRefusedByFormat) {
  test::ScratchFolder folder;
  // A marker is passed although there is nothing to draw it on, so it must not turn an empty
  // picture into one with pixels.
  const Marker markers[] = {{0, 0, 20, 20, kRed}};
  const struct {
    const char* name;
    const char* refusal;  // nullptr: a 0-byte file
  } cases[] = {{"a.bmp", nullptr},
               {"a.JPG", nullptr},
               {"a.gif", nullptr},
               {"a.png", "A PNG file cannot hold an empty picture"},
               {"a.tif", "A TIFF file cannot hold an empty picture"},
               {"a.TIFF", "A TIFF file cannot hold an empty picture"}};
  Picture neverOpened;
  Picture zeroSized;  // as after opening an empty BMP
  zeroSized.Assign(Bitmap());
  for (const Picture* picture : {&neverOpened, &zeroSized}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = folder / c.name;
      // Old content is put back before each save, so a 0-byte result shows that the file was
      // emptied and a refusal shows that it was not touched.
      test::WriteBytes(path, {1, 2, 3});
      if (c.refusal) {
        EXPECT_EQ(MessageOf([&] { SaveImageFile(path, *picture, markers); }), c.refusal);
        EXPECT_EQ(test::ReadBytes(path), (Bytes{1, 2, 3}));
      } else {
        SaveImageFile(path, *picture, markers);
        EXPECT_TRUE(test::ReadBytes(path).empty());
      }
    }
  }
  // A refused save leaves no temporary file beside the old one.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.JPG", "a.TIFF", "a.bmp", "a.gif", "a.png", "a.tif"}));
}

TEST(ImageFilesTest, MarkerBitmapIsWhiteAtTheControlSizeWithTheMarkers) {
  test::ScratchFolder folder;
  // The marker is blue, and the pixel checked at 110, 60 is its middle.
  const Marker markers[] = {{100, 50, 20, 20, 0xFF0000}};
  SaveMarkerBitmapFile(folder / "m.bmp", {625, 385}, markers);
  const Bitmap b = ReadBmpFile(folder / "m.bmp");
  // The depth is read from the file itself, because the bitmap that comes back from the reader
  // need not show what was stored.
  EXPECT_EQ(test::Get16(test::ReadBytes(folder / "m.bmp"), 28), 32u);
  EXPECT_EQ(b.Width(), 625);
  EXPECT_EQ(b.Height(), 385);
  EXPECT_EQ(b.PixelColour(110, 60), 0xFF0000u);
  EXPECT_EQ(b.PixelColour(0, 0), kWhite);
  // The last pixel of a 625 x 385 bitmap, so the white background must reach the far corner.
  EXPECT_EQ(b.PixelColour(624, 384), kWhite);

  // Without markers each pixel has to be white. A width of 3 and a height of 2 also show that the
  // size comes from the argument.
  SaveMarkerBitmapFile(folder / "blank.bmp", {3, 2}, {});
  const Bitmap blank = ReadBmpFile(folder / "blank.bmp");
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(blank.PixelColour(x, y), kWhite);
}

}  // namespace
}  // namespace punctara
