// Tests of the PNG encoder: the header libpng reads back (8-bit RGB, not
// interlaced), pixels from every depth and progress. The failures every
// writer shares are in WriterFailuresTest.
#include "image/PngWriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstring>

#include "ProgressRecorder.h"
#include "common/Error.h"
#include "common/SafeFile.h"
#include "image/ConvertTo24.h"
#include "image/PngReader.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::Bytes;
using test::MessageOf;

std::uint32_t Get32Big(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// A 40 x 30 picture whose every pixel differs, at the given depth (8: a
// palette of 256 colours indexed by x + y).
Bitmap Pattern(int bpp) {
  Bitmap b(40, 30, bpp);
  if (bpp == 8) {
    for (int i = 0; i < 256; ++i)
      b.Palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 0});
  }
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = b.MutableRow(y) + x * (bpp / 8);
      if (bpp == 8) {
        *p = static_cast<std::uint8_t>(x + y);
      } else {
        p[0] = static_cast<std::uint8_t>(x * 6), p[1] = static_cast<std::uint8_t>(y * 8),
        p[2] = static_cast<std::uint8_t>(x ^ y);
      }
    }
  }
  return b;
}

TEST(PngWriterTest, WritesEightBitRgbWithoutInterlaceThatReadsBackExactly) {
  test::ScratchFolder folder;
  for (int bpp : {24, 32, 8}) {
    SCOPED_TRACE(bpp);
    const Bitmap source = Pattern(bpp);
    WritePngFile(folder / "p.png", source);
    const Bytes file = test::ReadBytes(folder / "p.png");
    ASSERT_GT(file.size(), 33u);
    ASSERT_EQ(png_sig_cmp(file.data(), 0, 8), 0);
    EXPECT_EQ(std::memcmp(file.data() + 12, "IHDR", 4), 0);
    EXPECT_EQ(Get32Big(file, 16), 40u);
    EXPECT_EQ(Get32Big(file, 20), 30u);
    EXPECT_EQ(file[24], 8);                   // bit depth
    EXPECT_EQ(file[25], PNG_COLOR_TYPE_RGB);  // colour type
    EXPECT_EQ(file[28], PNG_INTERLACE_NONE);
    const Bitmap back = DecodePng(file);
    Bitmap expected = source;  // the colours every depth is written as
    ConvertTo24(expected);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(back.PixelColour(x, y), expected.PixelColour(x, y)) << x << ", " << y;
  }
}

TEST(PngWriterTest, ReportsTheRowsWritten) {
  test::ScratchFolder folder;
  Bitmap tall(30, 700, 24);
  test::ProgressRecorder progress;
  WritePngFile(folder / "tall.png", tall, {}, &progress);
  test::ExpectCompleteReports(progress, 700);
}

}  // namespace
}  // namespace punctara
