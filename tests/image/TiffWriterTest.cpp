// Tests of the TIFF encoder: the tags libtiff reads back (8-bit RGB, LZW
// with horizontal differencing, strips of about 8 KB), pixels from every depth, progress, and a failure of
// the header patch. The failures every writer shares are in
// WriterFailuresTest; targets that cannot seek are in SaveTargetKindTest.
#include "image/TiffWriter.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cerrno>
#include <cstring>

#include "ProgressRecorder.h"
#include "common/Error.h"
#include "common/SafeFile.h"
#include "image/ConvertTo24.h"
#include "image/TiffReader.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::Bytes;
using test::MessageOf;

// Patterned bitmaps are saved with WriteTiffFile into a scratch folder and examined from two
// sides: libtiff reads the tags directly, and ReadTiffFile brings back the pixels. Pattern gives
// the same picture for the same arguments, which the comparisons and the file size measured in the
// last test rely on. It handles 8, 24 and 32 bits per pixel. The remaining tests cover progress,
// the refusal of an empty bitmap and a late write failure, the last two also checking that an
// existing file keeps its bytes.
Bitmap Pattern(std::int32_t width, std::int32_t height, int bpp) {
  Bitmap b(width, height, bpp);
  if (bpp == 8) {
    // All 256 entries are needed, as the indices below wrap through the whole byte range. Blue
    // rises while red falls, so entry 10 is blue 10, green 3, red 245, and mixing up the two would
    // show.
    for (int i = 0; i < 256; ++i)
      b.Palette.push_back({static_cast<std::uint8_t>(i), 3, static_cast<std::uint8_t>(255 - i), 0});
  }
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = b.MutableRow(y) + x * (bpp / 8);
      if (bpp == 8) {
        *p = static_cast<std::uint8_t>(x * 3 + y);
      } else {
        // Each byte depends on the position in its own way, so swapped channels, rows or columns
        // are noticed: pixel (60, 40) holds 44, 24 and 20. The fourth byte of a 32-bit pixel is
        // not set here.
        p[0] = static_cast<std::uint8_t>(x * 5), p[1] = static_cast<std::uint8_t>(y * 7),
        p[2] = static_cast<std::uint8_t>(x ^ y);
      }
    }
  }
  return b;
}

TEST(TiffWriterTest, WritesLzwRgbWithDifferencingInStripsOfAboutEightKilobytesThatReadBackExactly) {
  test::ScratchFolder folder;
  const struct {
    std::int32_t width;
    int bpp;
    // As many whole rows as fit in 8192 bytes at 3 bytes per written pixel, but at least one: 8192
    // / 120 gives 68, 8192 / 3000 gives 2, and a row of 15000 bytes gets a strip of its own. The
    // source depth does not matter, since 8- and 32-bit pictures are written as RGB too.
    std::uint32_t rowsPerStrip;
  } cases[] = {{40, 24, 68}, {40, 32, 68}, {40, 8, 68}, {1000, 24, 2}, {5000, 24, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.bpp << " bits");
    const Bitmap source = Pattern(c.width, 90, c.bpp);
    const std::string path = folder / "t.tif";
    WriteTiffFile(path, source);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    // TIFFGetField leaves its target alone when a tag is absent, so starting from 0 makes a
    // missing tag fail the checks below.
    std::uint16_t bits = 0, samples = 0, photometric = 0, compression = 0, planar = 0, predictor = 0;
    std::uint32_t rowsPerStrip = 0;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    // The Defaulted form fills in the standard's default for an absent tag; for the predictor that
    // is none, which still fails the check for horizontal differencing.
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const bool tiled = TIFFIsTiled(tif);
    // The tags are checked only after closing, so a failed check cannot leave the file open.
    TIFFClose(tif);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ(compression, COMPRESSION_LZW);
    EXPECT_EQ(predictor, PREDICTOR_HORIZONTAL);
    EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
    EXPECT_FALSE(tiled);
    EXPECT_EQ(rowsPerStrip, c.rowsPerStrip);

    const Bitmap back = ReadTiffFile(path);
    // A copy, because ConvertTo24 changes the bitmap it is given; an 8-bit source is compared by
    // its palette colours.
    Bitmap expected = source;  // the colours every depth is written as
    ConvertTo24(expected);
    ASSERT_EQ(back.Width(), c.width);
    for (std::int32_t y = 0; y < 90; ++y)
      for (std::int32_t x = 0; x < c.width; ++x)
        ASSERT_EQ(back.PixelColour(x, y), expected.PixelColour(x, y)) << x << ", " << y;
  }
}

TEST(TiffWriterTest, ReportsTheRowsWrittenAndRefusesABitmapWithoutPixels) {
  test::ScratchFolder folder;
  test::ProgressRecorder progress;
  WriteTiffFile(folder / "tall.tif", Bitmap(30, 700, 24), {}, &progress);
  test::ExpectCompleteReports(progress, 700);

  // The refusal must come before the existing file is touched, hence the three bytes to look for
  // afterwards.
  test::WriteBytes(folder / "old.tif", {1, 2, 3});
  EXPECT_EQ(MessageOf([&] { WriteTiffFile(folder / "old.tif", Bitmap()); }),
            "Cannot write TIFF image: the picture has no pixels");
  EXPECT_EQ(test::ReadBytes(folder / "old.tif"), (Bytes{1, 2, 3}));
}

// libtiff patches the header's offset of the directory last, after the
// whole file was written: that write failing must fail the save as well.
TEST(TiffWriterTest, FailedHeaderPatchKeepsThePreviousFile) {
  test::ScratchFolder folder;
  const Bitmap source = Pattern(300, 200, 24);
  WriteTiffFile(folder / "whole.tif", source);
  // The same picture encodes to the same size again, so this is exactly how many bytes the failing
  // save may write. Appending the data alone would stay within that limit; rewriting bytes in the
  // header goes over it.
  const std::size_t size = test::ReadBytes(folder / "whole.tif").size();
  const std::string path = folder / "kept.tif";
  test::WriteBytes(path, {7, 7});
  const auto failing = [size](SafeFile& f) { f.FailWritesAfter(size, ENOSPC); };
  EXPECT_EQ(MessageOf([&] { WriteTiffFile(path, source, failing); }), "Stream write error");
  // Had the save counted as done once all the data was out, the two old bytes would be gone.
  EXPECT_EQ(test::ReadBytes(path), (Bytes{7, 7}));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"kept.tif", "whole.tif"}));
}

}  // namespace
}  // namespace punctara
