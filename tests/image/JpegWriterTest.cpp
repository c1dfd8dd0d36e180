// Tests of the JPEG encoder: the stream parsed back with libjpeg (JFIF
// fields, components, sampling, quality-90 tables, baseline), converted
// inputs, and a picture too wide for JPEG (the failures every writer shares
// are in WriterFailuresTest).
#include "image/JpegWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "ProgressRecorder.h"
#include "common/Error.h"
#include "common/SafeFile.h"
#include "image/JpegReader.h"
#include "support/JpegFixture.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::JpegBytes;
using test::MessageOf;

// libjpeg's example tables, in natural (row-by-row) order.
constexpr int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                  24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Code counts by length of the standard luminance DC and AC Huffman tables.
constexpr int kDcLuminanceBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// The counts add up to 162, one for each AC symbol: 16 zero runs times 10 sizes, plus end of block
// and the run of 16 zeros.
constexpr int kAcLuminanceBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};

// libjpeg turns a quality of 50 or more into a scale of 200 - 2 * quality percent, so 90 gives 20.
// The 50 rounds to nearest: 16 becomes 370 / 100 = 3 and 99 becomes 2030 / 100 = 20.
int Scaled20Percent(int q) { return std::max(1, (q * 20 + 50) / 100); }

// Colour blocks: red, green, blue and grey quarters of a 32 x 32 picture.
Bitmap Quarters(int bpp) {
  // Works for 24 and 32 bits only, since it copies three colour bytes per pixel and leaves a
  // fourth as the new bitmap had it. Pixel (20, 4) picks entry 0 * 2 + 1, green.
  Bitmap b(32, 32, bpp);
  const std::uint8_t bgr[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {128, 128, 128}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) std::memcpy(b.MutableRow(y) + x * (bpp / 8), bgr[(y / 16) * 2 + x / 16], 3);
  return b;
}

TEST(JpegWriterTest, StreamIsBaselineJfifWithQuality90Tables) {
  test::ScratchFolder folder;
  const std::string path = folder / "out.jpg";
  WriteJpegFile(path, Quarters(24));
  const JpegBytes bytes = test::ReadBytes(path);
  ASSERT_GT(bytes.size(), 4u);
  // FindMarker returns 0 for a missing marker. That is unambiguous here because offset 0 belongs
  // to the start-of-image marker.
  EXPECT_NE(test::FindMarker(bytes, 0xC0), 0u);  // baseline frame
  EXPECT_EQ(test::FindMarker(bytes, 0xC2), 0u);  // no progressive frame
  EXPECT_EQ(test::FindMarker(bytes, 0xDD), 0u);  // no restart interval

  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  // The error manager must be set before the decompressor is created. The standard one ends the
  // program on a fatal error, so an unreadable stream stops the whole test run.
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, bytes.data(), bytes.size());
  // Reading the header stops at the first scan, after the tables that precede it, so the
  // quantisation and Huffman tables can be inspected without decoding any rows.
  ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
  EXPECT_TRUE(d.saw_JFIF_marker);
  EXPECT_EQ(d.JFIF_major_version, 1);
  EXPECT_EQ(d.JFIF_minor_version, 1);
  // Unit 0 means the two densities give only the pixel's aspect ratio, here 1 to 1, and no
  // resolution.
  EXPECT_EQ(d.density_unit, 0);
  EXPECT_EQ(d.X_density, 1);
  EXPECT_EQ(d.Y_density, 1);
  EXPECT_EQ(d.jpeg_color_space, JCS_YCbCr);
  EXPECT_FALSE(d.progressive_mode);
  EXPECT_FALSE(d.arith_code);
  EXPECT_EQ(d.restart_interval, 0u);
  ASSERT_EQ(d.num_components, 3);
  // Component number, then horizontal and vertical sampling. Luminance at 2 x 2 against 1 x 1
  // means one chroma sample covers four pixels.
  const int sampling[3][3] = {{1, 2, 2}, {2, 1, 1}, {3, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.comp_info[i].component_id, sampling[i][0]);
    EXPECT_EQ(d.comp_info[i].h_samp_factor, sampling[i][1]);
    EXPECT_EQ(d.comp_info[i].v_samp_factor, sampling[i][2]);
  }
  for (int i = 0; i < 64; ++i) {
    // libjpeg keeps quantval in natural order, not the zigzag order of the file, so it can be
    // compared index by index with the tables above.
    EXPECT_EQ(d.quant_tbl_ptrs[0]->quantval[i], Scaled20Percent(kLuminance[i])) << i;
    EXPECT_EQ(d.quant_tbl_ptrs[1]->quantval[i], Scaled20Percent(kChrominance[i])) << i;
  }
  for (int i = 0; i < 16; ++i) {
    // bits[0] is unused in libjpeg; bits[n] counts the codes of length n, hence the shift by one.
    EXPECT_EQ(d.dc_huff_tbl_ptrs[0]->bits[i + 1], kDcLuminanceBits[i]) << i;
    EXPECT_EQ(d.ac_huff_tbl_ptrs[0]->bits[i + 1], kAcLuminanceBits[i]) << i;
  }
  jpeg_destroy_decompress(&d);
}

TEST(JpegWriterTest, PixelsAreTakenAsBlueGreenRedFromEveryDepth) {
  Bitmap eight(32, 32, 8);
  // Entries are blue, green, red and a spare byte, so entry 0 is red and entry 1 blue. The left
  // half stays at index 0 and must come out red.
  eight.Palette = {{0, 0, 255, 0}, {255, 0, 0, 0}};
  for (int y = 0; y < 32; ++y) std::memset(eight.MutableRow(y) + 16, 1, 16);  // right half blue
  const struct {
    const char* name;
    Bitmap bitmap;
    Colour topLeft, topRight;
  } cases[] = {{"24-bit", Quarters(24), 0x0000FF, 0x00FF00},
               {"32-bit", Quarters(32), 0x0000FF, 0x00FF00},
               {"8-bit", eight, 0x0000FF, 0xFF0000}};
  test::ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteJpegFile(folder / "c.jpg", c.bitmap);
    const Bitmap back = ReadJpegFile(folder / "c.jpg");
    ASSERT_EQ(back.Width(), 32);
    // Columns 4 and 27 in row 4 lie well inside their areas, away from the edge at x = 16 where
    // compression may blend colours.
    for (const auto& [x, expected] : {std::pair{4, c.topLeft}, std::pair{27, c.topRight}}) {
      const Colour got = back.PixelColour(x, 4);
      for (int shift : {0, 8, 16}) EXPECT_NEAR(int(got >> shift & 0xFF), int(expected >> shift & 0xFF), 8) << x;
    }
  }
}

TEST(JpegWriterTest, ReportsTheRowsCompressedAndWritesTheSameFileWithAProgressSink) {
  Bitmap tall(50, 900, 24);
  // x counts bytes here, 50 pixels of 3 bytes each. The cast wraps the product, which gives varied
  // rows.
  for (std::int32_t y = 0; y < tall.Height(); ++y)
    for (std::int32_t x = 0; x < 150; ++x) tall.MutableRow(y)[x] = static_cast<std::uint8_t>(x * y);
  test::ExpectRowsReportedAndSameFile(
      900, ".jpg", [&](const std::string& path, ProgressSink* progress) { WriteJpegFile(path, tall, {}, progress); });
}

// The failures every writer shares are in WriterFailuresTest.
TEST(JpegWriterTest, PictureTooWideForJpegKeepsThePreviousFile) {
  test::ScratchFolder folder;
  const std::string path = folder / "kept.jpg";
  // The earlier content is two bytes that no JPEG starts with, so any write to the file would
  // show.
  test::WriteBytes(path, {7, 7});
  // libjpeg refuses sides above 65500 pixels, so a width of 70000 fails however small the picture
  // is.
  EXPECT_EQ(MessageOf([&] { WriteJpegFile(path, Bitmap(70000, 1, 24)); }), "JPEG error #40");
  EXPECT_EQ(test::ReadBytes(path), (JpegBytes{7, 7}));
  // The folder must hold nothing else, which shows that the failed write left no temporary file
  // behind.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.jpg"});
}

}  // namespace
}  // namespace punctara
