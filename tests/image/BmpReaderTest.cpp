// Tests of the BMP decoder: every depth, compression and header kind, and
// broken or hostile files, from fixtures built byte by byte.
#include "image/BmpReader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <cstdio>
#include <vector>

#include "AllocationProbe.h"
#include "ProgressRecorder.h"
#include "common/Error.h"
#include "support/BmpBuilder.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::BmpBuilder;
using test::Bytes;
using test::Get16;

// Packs red into the low byte, green into the next and blue into the third, so Rgb(3, 2, 1) is
// 0x010203. Nothing is masked: an argument above 255 would spill into the next channel, so each
// must stay within 0 to 255.
constexpr Colour Rgb(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }
constexpr Colour kBlack = 0, kWhite = 0xFFFFFF, kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255);
// Entry i of BmpBuilder::Ramp.
constexpr Colour RampColour(unsigned i) { return Rgb(i / 2, 255 - i, i); }

// Flattens the picture in the order GoodCase::pixels uses, top row first. Reading through
// PixelColour keeps the stride and the padding bytes out of the comparison; the padding has its
// own test below.
std::vector<Colour> PixelsOf(const Bitmap& b) {
  std::vector<Colour> out;
  for (std::int32_t y = 0; y < b.Height(); ++y)
    for (std::int32_t x = 0; x < b.Width(); ++x) out.push_back(b.PixelColour(x, y));
  return out;
}

// Drops the decoded bitmap, since the callers only compare the text that test::MessageOf makes of
// the outcome.
std::string MessageOf(const Bytes& file) {
  return test::MessageOf([&] { ReadBmp(file); });
}

// The expected size and pixels describe the decoded picture, not the stored one. A bottom-up file
// therefore lists its first stored row last: in the 1 bpp case the stored 101 is the bottom row
// and gives the final white, black, white.
struct GoodCase {
  const char* name;
  Bytes file;
  std::int32_t width, height;
  std::vector<Colour> pixels;  // top-down, left to right
};

TEST(BmpReaderTest, DecodesEveryDepthCompressionAndHeaderKind) {
  // Narrow channels must widen to the full 0 to 255 range. In the 5-5-5 case the bytes 0x10, 0x42
  // form 0x4210, where each channel is 16, and 16 << 3 | 16 >> 2 gives 132. In the 5-6-5 case
  // 0x0020 is a green of 1 out of 63, which becomes 4. Pixel bytes of 24 bpp rows are stored blue,
  // green, red, so 0, 0, 255 is red.
  const GoodCase cases[] = {
      {"1 bpp, bottom-up, row padding",
       BmpBuilder()
           .Info(3, 2, 1)
           .Colour(0, 0, 0)
           .Colour(255, 255, 255)
           .Pixels({0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0})
           .Build(),
       3,
       2,
       {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}},
      {"4 bpp, used-colours field",
       BmpBuilder().Info(3, 1, 4).ColoursUsed(3).Ramp(3).Pixels({0x21, 0x00, 0, 0}).Build(),
       3,
       1,
       {RampColour(2), RampColour(1), RampColour(0)}},
      {"4 bpp, 16 entries by default",
       BmpBuilder().Info(2, 1, 4).Ramp(16).Pixels({0xF7, 0, 0, 0}).Build(),
       2,
       1,
       {RampColour(15), RampColour(7)}},
      {"8 bpp, 256 entries by default",
       BmpBuilder().Info(2, 2, 8).Ramp(256).Pixels({1, 2, 0, 0, 200, 255, 0, 0}).Build(),
       2,
       2,
       {RampColour(200), RampColour(255), RampColour(1), RampColour(2)}},
      {"8 bpp, odd width: the last pixel leaves the padding alone",
       BmpBuilder().Info(5, 2, 8).Ramp(256).Pixels({1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 9, 10, 0, 0, 0}).Build(),
       5,
       2,
       {RampColour(6), RampColour(7), RampColour(8), RampColour(9), RampColour(10), RampColour(1), RampColour(2),
        RampColour(3), RampColour(4), RampColour(5)}},
      {"8 bpp, index past the table is black",
       BmpBuilder().Info(2, 1, 8).ColoursUsed(1).Colour(0, 0, 255).Pixels({0, 9, 0, 0}).Build(),
       2,
       1,
       {kRed, kBlack}},
      {"16 bpp, 5-5-5 without masks",
       BmpBuilder().Info(4, 1, 16).Pixels({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42}).Build(),
       4,
       1,
       {kRed, kGreen, kBlue, Rgb(132, 132, 132)}},
      {"16 bpp, 5-6-5 masks after a 40-byte header",
       BmpBuilder()
           .Info(3, 1, 16, 3)
           .Masks(0xF800, 0x07E0, 0x001F)
           .Pixels({0x00, 0xF8, 0x20, 0x00, 0x1F, 0x00, 0, 0})
           .Build(),
       3,
       1,
       {kRed, Rgb(0, 4, 0), kBlue}},
      {"16 bpp, masks inside a 56-byte header",
       BmpBuilder().Info(2, 1, 16, 3, 56).Masks(0xF800, 0x07E0, 0x001F).Pixels({0xE0, 0x07, 0xFF, 0xFF}).Build(),
       2,
       1,
       {kGreen, kWhite}},
      {"16 bpp, zero masks give black",
       BmpBuilder().Info(1, 1, 16, 3).Masks(0, 0, 0).Pixels({0xFF, 0xFF, 0, 0}).Build(),
       1,
       1,
       {kBlack}},
      {"24 bpp, bottom-up, row padding",
       BmpBuilder().Info(2, 2, 24).Pixels({255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 1, 2, 3, 0, 0}).Build(),
       2,
       2,
       {kRed, Rgb(3, 2, 1), kBlue, kGreen}},
      {"24 bpp, top-down",
       BmpBuilder().Info(1, -2, 24).Pixels({255, 0, 0, 0, 0, 0, 255, 0}).Build(),
       1,
       2,
       {kBlue, kRed}},
      {"32 bpp, fourth byte dropped",
       BmpBuilder().Info(2, 1, 32).Pixels({1, 2, 3, 99, 0, 0, 255, 255}).Build(),
       2,
       1,
       {Rgb(3, 2, 1), kRed}},
      {"32 bpp, red-in-low-byte masks inside a 124-byte header",
       BmpBuilder().Info(1, 1, 32, 3, 124).Masks(0xFF, 0xFF00, 0xFF0000).Pixels({10, 20, 30, 40}).Build(),
       1,
       1,
       {Rgb(10, 20, 30)}},
      {"OS/2 core header, 8 bpp with 3-byte entries",
       BmpBuilder().Core(2, 1, 8).Ramp(256).Pixels({3, 250, 0, 0}).Build(),
       2,
       1,
       {RampColour(3), RampColour(250)}},
      {"OS/2 core header, 24 bpp", BmpBuilder().Core(1, 1, 24).Pixels({0, 255, 0, 0}).Build(), 1, 1, {kGreen}},
      {"108-byte header, 24 bpp",
       BmpBuilder().Info(1, 1, 24, 0, 108).Pixels({1, 1, 1, 0}).Build(),
       1,
       1,
       {Rgb(1, 1, 1)}},
      {"24 bpp with a colour table: rows follow it",
       BmpBuilder().Info(1, 1, 24).ColoursUsed(2).Ramp(2).Pixels({0, 0, 255, 0}).Build(),
       1,
       1,
       {kRed}},
      {"offset past a gap is honoured",
       BmpBuilder().Info(1, 1, 24).Gap(6).Pixels({255, 0, 0, 0}).Build(),
       1,
       1,
       {kBlue}},
      {"offset past the end is ignored",
       BmpBuilder().Info(1, 1, 24).Offset(0xFFFFFFF0).Pixels({255, 0, 0, 0}).Build(),
       1,
       1,
       {kBlue}},
      {"offset into the header is ignored",
       BmpBuilder().Info(1, 1, 24).Offset(20).Pixels({255, 0, 0, 0}).Build(),
       1,
       1,
       {kBlue}},
      {"last row's padding may be missing",
       BmpBuilder().Info(1, 2, 24).Pixels({0, 0, 255, 0, 255, 0, 0}).Build(),
       1,
       2,
       {kBlue, kRed}},
      {"RLE8: run, end of line, absolute, delta, end of bitmap; skipped pixels take entry 0",
       BmpBuilder()
           .Info(4, 3, 8, 1)
           .Ramp(256)
           .Pixels({2, 7,              // bottom row: 7 7
                    0, 2, 1, 1,        // delta: right 1, up 1
                    1, 5, 0, 0,        // middle row, x 3: one 5; end of line
                    0, 3, 1, 2, 3, 0,  // top row: absolute 1 2 3, padded
                    0, 1})             // end of bitmap
           .Build(),
       4,
       3,
       {RampColour(1), RampColour(2), RampColour(3), RampColour(0), RampColour(0), RampColour(0), RampColour(0),
        RampColour(5), RampColour(7), RampColour(7), RampColour(0), RampColour(0)}},
      {"RLE8: runs past the row end and past the last row are dropped",
       BmpBuilder().Info(2, 1, 8, 1).Ramp(256).Pixels({5, 4, 0, 0, 3, 8, 0, 1}).Build(),
       2,
       1,
       {RampColour(4), RampColour(4)}},
      {"RLE8: data ending early leaves entry 0",
       BmpBuilder().Info(3, 1, 8, 1).Ramp(256).Pixels({1, 5, 0}).Build(),
       3,
       1,
       {RampColour(5), RampColour(0), RampColour(0)}},
      {"RLE4: nibble runs and absolute",
       BmpBuilder()
           .Info(5, 2, 4, 2)
           .Ramp(16)
           .Pixels({5, 0x12, 0, 0,            // bottom: 1 2 1 2 1
                    0, 3, 0x34, 0x50, 0, 1})  // top: absolute 3 4 5
           .Build(),
       5,
       2,
       {RampColour(3), RampColour(4), RampColour(5), RampColour(0), RampColour(0), RampColour(1), RampColour(2),
        RampColour(1), RampColour(2), RampColour(1)}},
      {"RLE8 top-down",
       BmpBuilder().Info(1, -2, 8, 1).Ramp(256).Pixels({1, 4, 0, 0, 1, 6, 0, 1}).Build(),
       1,
       2,
       {RampColour(4), RampColour(6)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap b;
    // The bitmap is declared outside the macro so that the checks below can use it. A throw here
    // ends the whole test, so the cases after the failing one are not run.
    ASSERT_NO_THROW(b = ReadBmp(c.file));
    // The decoder turns each depth into 24 bits, so this holds for the 1 bpp and the 32 bpp cases
    // alike.
    EXPECT_EQ(b.BitsPerPixel(), 24);
    EXPECT_EQ(b.Width(), c.width);
    // A top-down file states its height as a negative number, but the bitmap reports it as
    // positive: Info(1, -2, 24) must give 2.
    EXPECT_EQ(b.Height(), c.height);
    EXPECT_EQ(PixelsOf(b), c.pixels);
  }
}

// Builds a tall, narrow picture in two forms, because plain rows and run-length data both have to
// report their progress. The height passed to the helper must equal the one in the headers.
TEST(BmpReaderTest, ReportsTheRowsDoneAndDecodesTheSameWithAProgressSink) {
  constexpr int kRows = 600;
  Bytes plain, runs;
  // The cast keeps the low 8 bits of y, so the values repeat every 256 rows: row 300 carries 44.
  // Neighbouring rows still differ, which lets a shifted or repeated row show up in the
  // comparison.
  for (int y = 0; y < kRows; ++y) {
    // One 24-bit pixel takes 3 bytes and rows are padded to a multiple of 4, hence the single zero
    // at the end.
    for (std::uint8_t v : {static_cast<std::uint8_t>(y), std::uint8_t{7}, std::uint8_t{9}, std::uint8_t{0}})
      plain.push_back(v);  // one 24-bit pixel and its padding
    for (std::uint8_t v : {std::uint8_t{2}, static_cast<std::uint8_t>(y), std::uint8_t{0}, std::uint8_t{0}})
      runs.push_back(v);  // a run of two and the end of the line
  }
  // 0, 1 is the RLE code for the end of the bitmap; it follows the end-of-line code of the last
  // row.
  runs.insert(runs.end(), {0, 1});
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"uncompressed", BmpBuilder().Info(1, kRows, 24).Pixels(plain).Build()},
      {"RLE8", BmpBuilder().Info(2, kRows, 8, 1).Ramp(256).Pixels(runs).Build()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is a parameter of the lambda so that the helper decides what each decode reports
    // to, while the file stays the same.
    test::ExpectRowsReportedAndSamePicture(kRows, [&](ProgressSink* progress) { return ReadBmp(c.file, progress); });
  }
}

TEST(BmpReaderTest, KeepsColourTableAndHeaderStyle) {
  // Ramp entry 200 is red 200 / 2 = 100, green 255 - 200 = 55 and blue 200. The three values
  // differ, so swapped channels cannot pass the checks below.
  const Bitmap eight = ReadBmp(BmpBuilder().Info(1, 1, 8).Ramp(256).Pixels({0, 0, 0, 0}).Build());
  ASSERT_EQ(eight.Palette.size(), 256u);
  EXPECT_EQ(eight.Palette[200].Blue, 200);
  EXPECT_EQ(eight.Palette[200].Green, 55);
  EXPECT_EQ(eight.Palette[200].Red, 100);
  EXPECT_EQ(eight.Style, HeaderStyle::Windows);

  // No colour count is given here, so the table size follows from the depth: 4 bits make 16
  // entries.
  const Bitmap core = ReadBmp(BmpBuilder().Core(1, 1, 4).Ramp(16).Pixels({0, 0, 0, 0}).Build());
  EXPECT_EQ(core.Palette.size(), 16u);
  EXPECT_EQ(core.Style, HeaderStyle::Os2);

  EXPECT_TRUE(ReadBmp(BmpBuilder().Info(1, 1, 24).Pixels({0, 0, 0, 0}).Build()).Palette.empty());
  // More than 256 entries: all are skipped to find the rows, the first 256 kept.
  const Bitmap many = ReadBmp(BmpBuilder().Info(1, 1, 24).ColoursUsed(300).Ramp(300).Pixels({0, 0, 255, 0}).Build());
  EXPECT_EQ(many.Palette.size(), 256u);
  // The red pixel shows that the rows were looked for after all 300 entries; stopping after the
  // 256 kept ones would have read table bytes as pixels.
  EXPECT_EQ(many.PixelColour(0, 0), kRed);
}

// A width of 5 leaves exactly one padding byte in a decoded row: 5 x 3 = 15 bytes are used and the
// stride is 16. The pixel bytes of each fixture are all 0xFF, so that one written too far, or file
// padding copied along, would show as a value other than 0.
TEST(BmpReaderTest, RowPaddingOfTheDecodedBitmapIsZero) {
  const Bytes files[] = {
      BmpBuilder().Info(5, 2, 8).Ramp(256).Pixels(Bytes(16, 0xFF)).Build(),
      BmpBuilder().Info(5, 2, 24).Pixels(Bytes(32, 0xFF)).Build(),
      BmpBuilder().Info(5, 2, 1).Ramp(2).Pixels(Bytes(8, 0xFF)).Build(),
      BmpBuilder().Info(5, 2, 32).Pixels(Bytes(40, 0xFF)).Build(),
  };
  for (const Bytes& file : files) {
    const Bitmap b = ReadBmp(file);
    // Must stop the test on failure, because the loop below indexes byte 15 of each row.
    ASSERT_EQ(b.Stride(), 16u);
    // Offset 28 of the file holds the bit depth, 14 bytes into the info header that follows the
    // 14-byte file header. It only labels a failure.
    for (std::int32_t y = 0; y < 2; ++y) EXPECT_EQ(b.Row(y)[15], 0) << Get16(file, 28) << " bpp";
  }
}

// No bytes at all is a valid input and gives an empty bitmap, whereas a file that stops after 10
// bytes is a read error in the test below.
TEST(BmpReaderTest, EmptyFileIsAnEmptyBitmap) {
  const Bitmap b = ReadBmp({});
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
}

TEST(BmpReaderTest, BrokenAndHostileFilesFailWithTheirMessage) {
  constexpr const char* kNotValid = "Bitmap image is not valid";
  constexpr const char* kReadError = "Stream read error";
  // Laid out as a 14-byte file header, a 40-byte info header, 256 x 4 = 1024 bytes of colour table
  // and one row. The cuts below rely on this: 10 falls in the first part, 40 in the second and 54
  // + 1000 in the table.
  const Bytes good = BmpBuilder().Info(1, 1, 8).Ramp(256).Pixels({0, 0, 0, 0}).Build();
  // The masks take bytes 54 to 65, so the cut at 62 keeps two of them and loses the third.
  const Bytes withMasks = BmpBuilder().Info(1, 1, 16, 3).Masks(0xF800, 0x07E0, 0x001F).Pixels({0, 0, 0, 0}).Build();
  const struct {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"bad magic", BmpBuilder().Magic("MB").Pixels({0, 0, 0, 0}).Build(), kNotValid},
      {"JPEG bytes", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1}, kNotValid},
      {"planes 2", BmpBuilder().Planes(2).Pixels({0, 0, 0, 0}).Build(), kNotValid},
      {"planes 0 in a core header", BmpBuilder().Core(1, 1, 24).Planes(0).Pixels({0, 0, 0, 0}).Build(), kNotValid},
      {"ends inside the file header", Bytes(good.begin(), good.begin() + 10), kReadError},
      {"ends inside the info header", Bytes(good.begin(), good.begin() + 40), kReadError},
      {"ends inside the colour table", Bytes(good.begin(), good.begin() + 54 + 1000), kReadError},
      {"ends inside the masks", Bytes(withMasks.begin(), withMasks.begin() + 62), kReadError},
      {"pixel rows cut short", BmpBuilder().Info(2, 2, 24).Pixels({0, 0, 0, 0, 0, 0, 0, 0, 0}).Build(), kReadError},
      {"unsupported depth", BmpBuilder().Info(1, 1, 2).Pixels({0, 0, 0, 0}).Build(), kNotValid},
      {"depth 0", BmpBuilder().Info(1, 1, 0).Pixels({0, 0, 0, 0}).Build(), kNotValid},
      {"JPEG compression", BmpBuilder().Info(1, 1, 24, 4).Pixels({0, 0, 0, 0}).Build(), kNotValid},
      {"RLE8 at 4 bpp", BmpBuilder().Info(1, 1, 4, 1).Ramp(16).Pixels({0, 1}).Build(), kNotValid},
      {"bit fields at 24 bpp", BmpBuilder().Info(1, 1, 24, 3).Masks(1, 2, 4).Pixels({0, 0, 0, 0}).Build(), kNotValid},
      {"header size 20", BmpBuilder().Info(1, 1, 24, 0, 20).Pixels({0, 0, 0, 0}).Build(), kNotValid},
      {"negative width", BmpBuilder().Info(-1, 1, 24).Pixels({0, 0, 0, 0}).Build(), kNotValid},
      {"most negative height", BmpBuilder().Info(1, INT32_MIN, 24).Pixels({0, 0, 0, 0}).Build(), kNotValid},
      {"colour count past the file", BmpBuilder().Info(1, 1, 8).ColoursUsed(0x40000000).Build(), kReadError},
      {"colour count that overflows 32 bits", BmpBuilder().Info(1, 1, 24).ColoursUsed(0xFFFFFFFF).Build(), kReadError},
      {"width x height overflows", BmpBuilder().Info(INT32_MAX, INT32_MAX, 32).Pixels({0, 0, 0, 0}).Build(), kNotValid},
      // Declared sizes that memory may or may not hold are in the hostile
      // tests' MemoryLimitTest, where the memory is known.
  };
  for (const auto& c : cases) {
    // Made anew for each case and before the decode, so that the largest allocation of one case is
    // not charged to the next.
    test::AllocationProbe probe;
    EXPECT_EQ(MessageOf(c.file), c.message) << c.name;
    // Under 1 MiB, although some headers declare far more. A count of 0x40000000 entries at 4
    // bytes each is 4 GiB, which also wraps to 0 in 32-bit arithmetic, so the size has to be
    // checked against the file before memory is taken.
    EXPECT_LT(probe.Largest(), 1u << 20) << c.name;
  }
}

// Lowers the data-size limit to 256 MB above the present use while it lives,
// so a damaged size that the memory rule would grant is refused instead of
// costing gigabytes.
class DataLimit {
 public:
  // Saves the present limit first, since the destructor puts it back. Only the soft limit is
  // lowered; with the hard limit untouched, the process may raise the soft one again without
  // special rights.
  DataLimit() {
    ::getrlimit(RLIMIT_DATA, &saved_);
    // Starts as zeros: if the file cannot be opened or parsed, the present use counts as 0 and the
    // limit becomes a plain 256 MB.
    unsigned long long pages[7] = {};
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      for (auto& p : pages) {
        if (std::fscanf(f, "%llu", &p) != 1) break;
      }
      std::fclose(f);
    }
    rlimit lower = saved_;
    // Field 5 of statm, counted from 0, is the data and stack size in pages. With 1000 pages of
    // 4096 bytes the limit is 4096000 + 268435456 = 272531456 bytes.
    lower.rlim_cur = pages[5] * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + (256ull << 20);
    // Never raises the limit: a soft limit already below the computed value stays in force.
    if (saved_.rlim_cur == RLIM_INFINITY || lower.rlim_cur < saved_.rlim_cur) ::setrlimit(RLIMIT_DATA, &lower);
  }
  ~DataLimit() { ::setrlimit(RLIMIT_DATA, &saved_); }
  // A copy would restore the old limit when it was destroyed, while the other object was still
  // meant to hold it down.
  DataLimit(const DataLimit&) = delete;
  DataLimit& operator=(const DataLimit&) = delete;

 private:
  rlimit saved_{};
};

// Overwrites each byte of each fixture in turn with values at the edges of the signed and unsigned
// ranges. The first fixture has 14 + 40 + 16 + 8 = 78 bytes, which makes 78 x 5 x 2 = 780 decodes.
// What a given change yields is left open; only the kind of outcome is checked.
TEST(BmpReaderTest, AnyDamagedByteEndsInAPictureOrAMessage) {
  // Has to live through all the decodes, as a changed width, height or colour count can ask for a
  // very large bitmap.
  const DataLimit limit;
  const Bytes fixtures[] = {
      BmpBuilder().Info(3, 2, 8).ColoursUsed(4).Ramp(4).Pixels({0, 1, 2, 0, 3, 2, 1, 0}).Build(),
      BmpBuilder()
          .Info(4, 3, 4, 2)
          .ColoursUsed(3)
          .Ramp(3)
          .Pixels({3, 0x12, 0, 2, 1, 1, 0, 3, 0x12, 0x20, 0, 1})
          .Build(),
      BmpBuilder().Info(3, 2, 8, 1).ColoursUsed(2).Ramp(2).Pixels({2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1}).Build(),
      BmpBuilder().Info(2, 2, 16, 3).Masks(0xF800, 0x07E0, 0x001F).Pixels({1, 2, 3, 4, 5, 6, 7, 8}).Build(),
      BmpBuilder().Core(2, 1, 1).Ramp(2).Pixels({0x80, 0, 0, 0}).Build(),
  };
  for (const Bytes& fixture : fixtures) {
    for (std::size_t at = 0; at < fixture.size(); ++at) {
      for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        // Taken afresh from the fixture each time, so exactly one byte is changed and damage does
        // not build up.
        Bytes damaged = fixture;
        damaged[at] = value;
        // Each damaged file is decoded whole and again cut right after the changed byte, so the
        // reader also meets the end of the data straight after the odd value. For the last byte
        // both lengths are the same.
        for (std::size_t length : {damaged.size(), at + 1}) {
          // An Error is an accepted outcome and is swallowed. An exception not derived from it
          // leaves the test body and is reported as a failure.
          try {
            const Bitmap b = ReadBmp({damaged.data(), length});
            // An empty bitmap is accepted too, and its depth is not checked.
            if (!b.IsEmpty()) {
              EXPECT_EQ(b.BitsPerPixel(), 24);
            }
          } catch (const Error&) {
          }
        }
      }
    }
  }
}

TEST(BmpReaderTest, ReadsFilesAndNamesTheOneThatCannotBeOpened) {
  test::ScratchFolder folder;
  const std::string path = folder / "small.bmp";
  test::WriteBytes(path, BmpBuilder().Info(1, 1, 24).Pixels({0, 0, 255, 0}).Build());
  EXPECT_EQ(ReadBmpFile(path).PixelColour(0, 0), kRed);
  // Removing the file just read makes the same path a missing one, so the message can be compared
  // with the full path in it.
  std::remove(path.c_str());
  try {
    ReadBmpFile(path);
    // Reached only if no exception came. FAIL records the failure and returns from the test, so it
    // does not end up in the handler below.
    FAIL() << "a missing file was read";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
  }
}

}  // namespace
}  // namespace punctara
