// Tests of the JPEG decoder: colour, grey through the 236-colour map, four
// components, cut-short files and libjpeg's fatal errors with 6a numbers.
#include "image/JpegReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "AllocationProbe.h"
#include "ProgressRecorder.h"
#include "common/Error.h"
#include "image/ConvertTo24.h"
#include "image/JpegErrors.h"
#include "support/BmpBuilder.h"
#include "support/JpegFixture.h"
#include "support/TestFiles.h"

// After jpeglib.h (from JpegFixture.h), whose configuration jerror.h needs first.
#include <jerror.h>

namespace punctara {
namespace {

using test::JpegBytes;
using test::JpegSettings;
using test::MakeJpeg;

// DecodeJpeg's picture is dropped, so a case that succeeds yields the "no error" text that the
// table in FatalErrorsShowRelease6aNumbers compares with.
std::string DecodeMessage(const JpegBytes& bytes) {
  return test::MessageOf([&] { DecodeJpeg(bytes); });
}

// Runs the header check without decoding. The two need separate helpers because they can disagree:
// an empty input passes this check and fails only in DecodeJpeg.
std::string HeaderMessage(const JpegBytes& bytes) {
  return test::MessageOf([&] { CheckJpegHeader(bytes); });
}

// Left half red, right half blue, on a 32 x 16 picture.
JpegBytes RedBlue() {
  // The colours meet at x = 16, a boundary of the 16-pixel blocks that libjpeg's default 2 x 2
  // chroma sampling produces, so no block mixes red and blue.
  return MakeJpeg(32, 16, {}, [](int x, int, JSAMPLE* p) {
    p[0] = x < 16 ? 255 : 0;
    p[1] = 0;
    p[2] = x < 16 ? 0 : 255;
  });
}

// A Colour keeps red in its low byte, then green, then blue, so 0xFF0000 is blue. The channels are
// compared one by one with a tolerance because JPEG is lossy.
void ExpectNear(Colour actual, unsigned r, unsigned g, unsigned b, int tolerance) {
  EXPECT_NEAR(static_cast<int>(actual & 0xFF), static_cast<int>(r), tolerance);
  EXPECT_NEAR(static_cast<int>(actual >> 8 & 0xFF), static_cast<int>(g), tolerance);
  EXPECT_NEAR(static_cast<int>(actual >> 16 & 0xFF), static_cast<int>(b), tolerance);
}

TEST(JpegReaderTest, ColourFilesDecodeToBlueGreenRedRows) {
  const Bitmap b = DecodeJpeg(RedBlue());
  ASSERT_EQ(b.BitsPerPixel(), 24);
  EXPECT_EQ(b.Width(), 32);
  EXPECT_EQ(b.Height(), 16);
  EXPECT_TRUE(b.Palette.empty());
  // Columns 2 and 29 lie far from the edge at x = 16, where smoothing of the chroma could blend
  // the two colours.
  ExpectNear(b.PixelColour(2, 8), 255, 0, 0, 6);
  ExpectNear(b.PixelColour(29, 8), 0, 0, 255, 6);
  // PixelColour hides the byte order, so the raw row is read too: pixel 2 starts at byte 6 and its
  // red is byte 8.
  EXPECT_GT(b.Row(8)[2 * 3 + 2], 240);  // red is the third byte of a pixel
}

TEST(JpegReaderTest, GreyFilesGoThroughTheColourMapOf236Levels) {
  const JpegSettings grey{1, JCS_GRAYSCALE};
  // Column x holds grey x, so the 256 columns offer every input level once per row.
  const Bitmap ramp = DecodeJpeg(MakeJpeg(256, 16, grey, [](int x, int, JSAMPLE* p) { *p = static_cast<JSAMPLE>(x); }));
  ASSERT_EQ(ramp.BitsPerPixel(), 8);
  ASSERT_EQ(ramp.Palette.size(), 236u);
  for (const PaletteEntry& e : ramp.Palette) {
    EXPECT_EQ(e.Blue, e.Green);
    EXPECT_EQ(e.Green, e.Red);
  }
  // ConvertTo24 changes the bitmap it is given, so a copy is converted. The palette must still
  // have its 236 entries afterwards.
  Bitmap converted = ramp;
  ConvertTo24(converted);
  EXPECT_EQ(converted.Palette.size(), 236u);
  std::set<unsigned> levels;
  // The low byte alone identifies a level, since the palette entries were just shown to have equal
  // blue, green and red.
  for (int y = 0; y < converted.Height(); ++y)
    for (int x = 0; x < converted.Width(); ++x) levels.insert(converted.PixelColour(x, y) & 0xFF);
  EXPECT_GT(levels.size(), 200u);
  // Spreading 236 levels over 0 to 255 leaves 20 values unused. Entry i is i * 255 / 235 rounded:
  // entry 5 gives 5.43, so 5, and entry 6 gives 6.51, so 7, and 6 cannot occur.
  for (unsigned missing : {6, 19, 32, 45, 57, 70, 83, 96, 108, 121, 134, 147, 159, 172, 185, 198, 210, 223, 236, 249})
    EXPECT_EQ(levels.count(missing), 0u) << missing;

  // 121 is one of the unused values, so a flat picture of it can only be shown by mixing its
  // neighbours. The grey survives compression: (121 - 128) * 8 = -56 is stored as -19 steps of 3,
  // which decodes to 120.9.
  Bitmap flat = DecodeJpeg(MakeJpeg(64, 64, grey, [](int, int, JSAMPLE* p) { *p = 121; }));
  ConvertTo24(flat);
  std::set<Colour> colours;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) colours.insert(flat.PixelColour(x, y));
  EXPECT_EQ(colours, (std::set<Colour>{0x787878, 0x7A7A7A}));  // 120 and 122, dithered
}

TEST(JpegReaderTest, FourComponentFilesAreConvertedToColour) {
  // Cyan-ish: C 255, M 0, Y 0, K 0 is RGB (0, 255, 255); K 128 halves it.
  const struct {
    const char* name;
    // Whether the file carries the Adobe marker; it also decides whether the samples are stored
    // inverted.
    bool adobe;
    // Black ink before any inversion, 0 for none and 255 for full.
    unsigned k;
    // Expected for green and blue alike, as cyan is the only colour ink. With K 128 it is 255 *
    // (255 - 128) / 255 = 127.
    unsigned expectGreen;
  } cases[] = {
      {"Adobe inverted", true, 0, 255}, {"Adobe inverted, half black", true, 128, 127}, {"plain CMYK", false, 0, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JpegSettings cmyk{4, JCS_CMYK};
    cmyk.adobeMarker = c.adobe;
    const bool inverted = c.adobe;
    const unsigned k = c.k;
    const Bitmap b = DecodeJpeg(MakeJpeg(16, 16, cmyk, [inverted, k](int, int, JSAMPLE* p) {
      const JSAMPLE v[4] = {255, 0, 0, static_cast<JSAMPLE>(k)};
      // Adobe files store 255 minus the ink, so {255, 0, 0, 128} is written as {0, 255, 255, 127}.
      // A decoder that ignored the marker would fail the first two cases.
      for (int i = 0; i < 4; ++i) p[i] = static_cast<JSAMPLE>(inverted ? 255 - v[i] : v[i]);
    }));
    ASSERT_EQ(b.BitsPerPixel(), 24);
    ExpectNear(b.PixelColour(8, 8), 0, c.expectGreen, c.expectGreen, 4);
  }
}

TEST(JpegReaderTest, FileCutShortStillDecodes) {
  const auto pattern = [](int x, int y, JSAMPLE* p) { p[0] = p[1] = p[2] = static_cast<JSAMPLE>(x ^ y); };
  JpegBytes baseline = MakeJpeg(64, 64, {}, pattern);
  // With three components the scan marker and its header take 14 bytes, so 26 bytes of coded data
  // remain.
  baseline.resize(test::FindMarker(baseline, 0xDA) + 40);  // inside the only scan
  JpegBytes progressive = MakeJpeg(64, 64, JpegSettings{3, JCS_RGB, 90, true, true}, pattern);
  std::size_t secondScan = test::FindMarker(progressive, 0xDA);
  // The search runs on a copy of the tail that starts just past the first scan marker, so the
  // offset found there needs the first scan's offset plus 2 added back. A hit at 300 after a first
  // scan at 600 means 902.
  secondScan =
      test::FindMarker(JpegBytes(progressive.begin() + secondScan + 2, progressive.end()), 0xDA) + secondScan + 2;
  progressive.resize(secondScan + 20);  // the first scan and a little of the second
  for (const JpegBytes* bytes : {&baseline, &progressive}) {
    Bitmap b;
    // Only the absence of an error and the full declared size are required; what the lost rows
    // contain is left open.
    ASSERT_NO_THROW(b = DecodeJpeg(*bytes));
    EXPECT_EQ(b.Width(), 64);
    EXPECT_EQ(b.Height(), 64);
  }
}

TEST(JpegReaderTest, ReportsTheRowsDoneAndDecodesTheSameWithAProgressSink) {
  const auto colour = [](int x, int y, JSAMPLE* p) {
    p[0] = static_cast<JSAMPLE>(x * 5);
    // The cast keeps the low eight bits, so the value wraps every 256 rows: row 300 gets green 44.
    p[1] = static_cast<JSAMPLE>(y);
    p[2] = static_cast<JSAMPLE>(x ^ y);
  };
  const auto grey = [](int x, int y, JSAMPLE* p) { *p = static_cast<JSAMPLE>(x + y); };
  // The samples are not inverted although the default settings write the Adobe marker. The test
  // compares pictures with each other, so the actual colours do not matter.
  const auto cmyk = [](int x, int y, JSAMPLE* p) {
    p[0] = static_cast<JSAMPLE>(x);
    p[1] = static_cast<JSAMPLE>(y);
    p[2] = 40;
    p[3] = 200;
  };
  constexpr int kRows = 700;
  const struct {
    const char* name;
    JpegBytes bytes;
  } cases[] = {
      {"baseline", MakeJpeg(40, kRows, {}, colour)},
      {"progressive, read in many passes", MakeJpeg(40, kRows, JpegSettings{3, JCS_RGB, 90, true, true}, colour)},
      {"grey through the colour map", MakeJpeg(40, kRows, JpegSettings{1, JCS_GRAYSCALE}, grey)},
      {"four components, one row at a time", MakeJpeg(40, kRows, JpegSettings{4, JCS_CMYK}, cmyk)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ExpectRowsReportedAndSamePicture(kRows,
                                           [&](ProgressSink* progress) { return DecodeJpeg(c.bytes, progress); });
  }
}

TEST(JpegReaderTest, AFailureMidwayNeverReportsTheEnd) {
  // A progressive file whose last scan names a component the frame lacks:
  // libjpeg gives up after reading the scans before it.
  JpegBytes bytes = MakeJpeg(40, 700, JpegSettings{3, JCS_RGB, 90, true, true},
                             [](int x, int y, JSAMPLE* p) { p[0] = p[1] = p[2] = static_cast<JSAMPLE>(x ^ y); });
  std::size_t lastScan = 0;
  // The loop runs to the end and keeps the last hit. Coded data follows a 0xFF byte with a stuffed
  // zero, so the pair 0xFF 0xDA cannot arise inside it.
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) lastScan = i;
  ASSERT_GT(lastScan, 0u);
  // The selector follows the marker (2 bytes), the length (2) and the component count (1), hence
  // offset 5. The frame's components are numbered 1 to 3, so 9 matches none.
  bytes[lastScan + 5] = 9;  // the scan's first component selector
  test::ProgressRecorder progress;
  EXPECT_EQ(DecodeMessage(bytes), "JPEG error #5");
  EXPECT_THROW(DecodeJpeg(bytes, &progress), Error);
  // There must be reports from before the failure, otherwise the next check would prove nothing.
  // The last one has to stay below the 700 rows of the picture.
  ASSERT_FALSE(progress.reports.empty());
  EXPECT_LT(progress.reports.back().first, 700u);
}

TEST(JpegReaderTest, FatalErrorsShowRelease6aNumbers) {
  const JpegBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  const JpegBytes bmp = test::BmpBuilder().Info(1, 1, 24).Pixels({0, 0, 0, 0}).Build();
  const struct {
    const char* name;
    JpegBytes bytes;
    const char* header;  // message of the header check
    const char* decode;  // message of decoding
  } cases[] = {
      {"empty", {}, "no error", "JPEG error #41"},
      {"PNG", png, "JPEG error #52", "JPEG error #52"},
      {"BMP", bmp, "JPEG error #52", "JPEG error #52"},
      {"tables only", test::MakeTablesOnlyJpeg(), "JPEG error #50", "JPEG error #50"},
  };
  for (const auto& c : cases) {
    // A new probe for each case keeps one case's allocations out of the next. Input that is
    // refused must not cause a single allocation of 1 MiB or more.
    test::AllocationProbe probe;
    EXPECT_EQ(HeaderMessage(c.bytes), c.header) << c.name;
    EXPECT_EQ(DecodeMessage(c.bytes), c.decode) << c.name;
    EXPECT_LT(probe.Largest(), 1u << 20) << c.name;
  }
}

// Legal files that declare far more pixels than they hold bytes (more than
// 65536 per byte) decode: a flat arithmetic-coded picture, and a picture cut
// short right after its scan header, whose rows libjpeg fills.
TEST(JpegReaderTest, FilesWithFarMorePixelsThanBytesDecode) {
  // Arithmetic coding needs no Huffman tables in the file. That matters because 4096 x 4096 =
  // 16777216 pixels exceed 65536 per byte only if the file stays under 256 bytes.
  JpegSettings arithmetic;
  arithmetic.arithmetic = true;
  const JpegBytes flat = MakeJpeg(4096, 4096, arithmetic, [](int, int, JSAMPLE* p) { p[0] = p[1] = p[2] = 200; });
  // A grey picture's headers with a declared size of 5000 x 5000, cut after
  // the scan header.
  JpegBytes cut =
      MakeJpeg(16, 16, {1, JCS_GRAYSCALE}, [](int x, int, JSAMPLE* p) { *p = static_cast<JSAMPLE>(x * 9); });
  // Both offsets are taken before the edits below, which overwrite bytes in place and so do not
  // move them.
  const std::size_t sof = test::FindMarker(cut, 0xC0), sos = test::FindMarker(cut, 0xDA);
  ASSERT_NE(sof, 0u);
  ASSERT_NE(sos, 0u);
  // In the frame header the height sits 5 bytes after the marker's start and the width 7, each
  // with its high byte first: 5000 is 0x13, 0x88.
  for (std::size_t at : {sof + 5, sof + 7}) {
    cut[at] = 5000 >> 8;
    cut[at + 1] = 5000 & 0xFF;
  }
  // The scan header's length field counts itself but not the marker, hence the 2. For one
  // component it is 8, so the file ends 14 bytes after the scan marker's start, with 4 bytes of
  // coded data.
  cut.resize(sos + 2 + (std::size_t{cut[sos + 2]} << 8 | cut[sos + 3]) + 4);
  const struct {
    const char* name;
    // A reference, not a copy, so that the address comparison in the loop can tell the flat
    // picture from the cut one.
    const JpegBytes& bytes;
    std::int32_t side;
  } cases[] = {{"arithmetic-coded 4096 x 4096 of one colour", flat, 4096}, {"5000 x 5000 cut short", cut, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(std::uint64_t(c.side) * std::uint64_t(c.side) / c.bytes.size(), 65536u);
    CheckJpegHeader(c.bytes);
    Bitmap b = DecodeJpeg(c.bytes);
    ASSERT_EQ(b.Width(), c.side);
    ASSERT_EQ(b.Height(), c.side);
    if (&c.bytes == &flat) {
      // The grey comes back exactly: (200 - 128) * 8 = 576 is 192 steps of 3. The cut file gets no
      // such check because its rows are filler.
      EXPECT_EQ(b.PixelColour(0, 0), 0xC8C8C8u);
      EXPECT_EQ(b.PixelColour(c.side - 1, c.side - 1), 0xC8C8C8u);
    }
  }
}

TEST(JpegReaderTest, AnyDamagedByteEndsInAPictureOrAMessage) {
  const auto pattern = [](int x, int y, JSAMPLE* p) {
    p[0] = static_cast<JSAMPLE>(x * 9), p[1] = static_cast<JSAMPLE>(y * 7), p[2] = 50;
  };
  const JpegBytes fixtures[] = {
      MakeJpeg(16, 16, {}, pattern), MakeJpeg(16, 16, JpegSettings{3, JCS_RGB, 90, true, true}, pattern),
      MakeJpeg(16, 8, {1, JCS_GRAYSCALE}, [](int x, int, JSAMPLE* p) { *p = static_cast<JSAMPLE>(x * 15); })};
  for (const JpegBytes& fixture : fixtures) {
    // Every third byte is tried, which keeps the number of decodes down while still reaching
    // headers, tables and coded data.
    for (std::size_t at = 0; at < fixture.size(); at += 3) {
      for (std::uint8_t value : {0x00, 0xFF, 0x5A}) {
        // Each try starts from the intact fixture, so exactly one position is overwritten at a
        // time.
        JpegBytes damaged = fixture;
        damaged[at] = value;
        try {
          const Bitmap b = DecodeJpeg(damaged);
          EXPECT_TRUE(b.BitsPerPixel() == 24 || b.BitsPerPixel() == 8);
        } catch (const Error& e) {
          // rfind with position 0 can match only at the start, so this tests for the prefix. An
          // exception of another type is not caught here and fails the test.
          EXPECT_EQ(std::string(e.what()).rfind("JPEG error #", 0), 0u) << e.what();
        }
      }
    }
  }
}

TEST(JpegReaderTest, CodesAreRenumberedByMessageName) {
  // Cases use libjpeg's names because the numeric values of its message codes depend on how the
  // library was configured. Two codes may share a number, as with 1, and a warning such as
  // JWRN_JPEG_EOF gives 0.
  const struct {
    int libjpegCode;
    int release6a;
  } cases[] = {
      {JMSG_NOMESSAGE, 0},      {JERR_ARITH_NOTIMPL, 1}, {JERR_BAD_DCTSIZE, 6},   {JERR_BAD_HUFF_TABLE, 28},
      {JERR_DHT_INDEX, 29},     {JERR_INPUT_EMPTY, 41},  {JERR_NO_IMAGE, 50},     {JERR_NO_SOI, 52},
      {JERR_OUT_OF_MEMORY, 53}, {JERR_XMS_WRITE, 71},    {JERR_BAD_DCT_COEF, 39}, {JERR_NO_ARITH_TABLE, 1},
      {JWRN_JPEG_EOF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(JpegErrorNumber(c.libjpegCode), c.release6a) << c.libjpegCode;
  EXPECT_EQ(JpegErrorText(JERR_NO_SOI), "JPEG error #52");
}

TEST(JpegReaderTest, ReadsFilesAndNamesTheOneThatCannotBeOpened) {
  test::ScratchFolder folder;
  const std::string path = folder / "missing.jpg";
  try {
    ReadJpegFile(path);
    // Without this line the test would pass silently if no exception came.
    FAIL() << "a missing file was read";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
  }
}

}  // namespace
}  // namespace punctara
