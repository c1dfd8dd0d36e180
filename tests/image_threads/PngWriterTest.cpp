// Tests of the PNG encoder: the header libpng reads back (8-bit RGB, not
// interlaced), pixels from every depth, pictures cut into many slices and
// compressed on several threads, the joining of independent deflate streams,
// progress, and the failures of a save that runs threads. The failures every
// writer shares are in WriterFailuresTest.
#include "image/PngWriter.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "common/Error.h"
#include "common/SafeFile.h"
#include "image/ConvertTo24.h"
#include "image/DeflateJoin.h"
#include "image/PngDeflate.h"
#include "image/PngReader.h"
#include "image/ProgressRecorder.h"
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

// A picture like those saved: bands of smooth gradients with a little noise
// (a photograph: Average and Paeth win), flat panels with hard edges (a
// screenshot: Sub, Up and long matches) and pure noise (stored blocks).
Bitmap Mixed(std::int32_t width, std::int32_t height, unsigned seed) {
  Bitmap b(width, height, 24);
  std::mt19937 random(seed);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = b.MutableRow(y);
    const int band = (y / 7) % 3;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = row + 3 * x;
      if (band == 0) {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(x * (c + 1) / 3 + y + random() % 5);
      } else if (band == 1) {
        const bool panel = (x / 13 + y / 11) % 2 == 0;
        p[0] = panel ? 240 : 30, p[1] = panel ? 240 : 90, p[2] = static_cast<std::uint8_t>(panel ? 240 : 200);
      } else {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(random());
      }
    }
  }
  return b;
}

// Undoes PNG's row filters on a whole inflated image stream (each row: the
// filter type, then red, green, blue per pixel), as a decoder must.
Bytes Unfilter(const Bytes& stream, std::int32_t width, std::int32_t height) {
  const std::size_t n = 3 * static_cast<std::size_t>(width);
  Bytes pixels(n * static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = stream.data() + (n + 1) * y;
    std::uint8_t* out = pixels.data() + n * y;
    const std::uint8_t* above = y > 0 ? out - n : nullptr;
    EXPECT_LT(in[0], 5) << "row " << y;
    for (std::size_t i = 0; i < n; ++i) {
      const int a = i >= 3 ? out[i - 3] : 0, b = above ? above[i] : 0, c = i >= 3 && above ? above[i - 3] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int predictions[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
      out[i] = static_cast<std::uint8_t>(in[1 + i] + predictions[in[0] % 5]);
    }
  }
  return pixels;
}

// The zlib stream DeflatePngRows makes, inflated by libdeflate, which checks
// the Adler-32 trailer too. Empty when it does not inflate to `expected` bytes.
Bytes Inflate(const Bytes& zlib, std::size_t expected) {
  Bytes out(expected);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::size_t got = 0;
  const libdeflate_result r = libdeflate_zlib_decompress(d, zlib.data(), zlib.size(), out.data(), out.size(), &got);
  libdeflate_free_decompressor(d);
  if (r != LIBDEFLATE_SUCCESS || got != expected) return {};
  return out;
}

Bytes Deflated(const Bitmap& picture, const PngDeflateOptions& options, ProgressSink* progress = nullptr) {
  Bytes zlib;
  ProgressMeter meter(progress, static_cast<std::uint64_t>(picture.Height()));
  DeflatePngRows(
      picture, [&](std::span<const std::uint8_t> b) { zlib.insert(zlib.end(), b.begin(), b.end()); }, meter, options);
  return zlib;
}

Bytes RgbOf(const Bitmap& b) {
  Bytes rgb;
  for (std::int32_t y = 0; y < b.Height(); ++y)
    for (std::int32_t x = 0; x < b.Width(); ++x)
      for (int c = 2; c >= 0; --c) rgb.push_back(b.Row(y)[3 * x + c]);
  return rgb;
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

// Slices of every size against the picture, on one thread and on several:
// the joined stream inflates to rows that unfilter to the picture, and the
// bytes are the same whatever the number of threads.
TEST(PngWriterTest, SlicesJoinIntoOneStreamThatHoldsThePicture) {
  const struct {
    const char* name;
    std::int32_t width, height;
    std::size_t sliceBytes;
  } cases[] = {
      {"a row per slice", 50, 40, 1},
      {"slices that do not divide the rows", 200, 101, 3 * (1 + 600) + 5},
      {"one pixel wide", 1, 300, 16},
      {"one slice", 64, 64, std::size_t{1} << 20},
      {"slices of several deflate blocks", 700, 600, 200000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap picture = Mixed(c.width, c.height, 3);
    const std::size_t filtered = (1 + 3 * static_cast<std::size_t>(c.width)) * c.height;
    const Bytes single = Deflated(picture, {.Threads = 1, .SliceBytes = c.sliceBytes});
    const Bytes inflated = Inflate(single, filtered);
    ASSERT_EQ(inflated.size(), filtered);
    EXPECT_EQ(Unfilter(inflated, c.width, c.height), RgbOf(picture));
    for (int threads : {2, 5}) EXPECT_EQ(Deflated(picture, {.Threads = threads, .SliceBytes = c.sliceBytes}), single);
  }
}

// The file a save writes, cut into several slices by its size and compressed
// on several threads, reads back pixel for pixel through our reader, and its
// progress reports are those of the rows.
TEST(PngWriterTest, LargePictureReadsBackExactlyAndReportsItsRows) {
  const Bitmap picture = Mixed(1500, 1000, 11);  // 4.5 MB of rows: three slices
  test::ExpectRowsReportedAndSameFile(1000, ".png", [&](const std::string& path, ProgressSink* progress) {
    WritePngFile(path, picture, {}, progress);
    const Bitmap back = ReadPngFile(path);
    EXPECT_TRUE(test::SamePixels(back, picture));
  });
}

TEST(PngWriterTest, ReportsTheRowsWritten) {
  test::ScratchFolder folder;
  Bitmap tall(30, 700, 24);
  test::ProgressRecorder progress;
  WritePngFile(folder / "tall.png", tall, {}, &progress);
  test::ExpectCompleteReports(progress, 700);
}

// A write that fails while threads compress stops them and keeps the old file.
TEST(PngWriterTest, FailuresWhileThreadsCompressKeepThePreviousFile) {
  test::ScratchFolder folder;
  const Bitmap picture = Mixed(1500, 1000, 5);
  const std::string path = folder / "kept.png";
  WritePngFile(path, picture);
  const std::size_t size = test::ReadBytes(path).size();
  test::WriteBytes(path, {7, 7});
  for (std::size_t after : {std::size_t{0}, size / 3, size - 1}) {
    EXPECT_EQ(
        MessageOf([&] { WritePngFile(path, picture, [after](SafeFile& f) { f.FailWritesAfter(after, ENOSPC); }); }),
        "Stream write error")
        << after;
    EXPECT_EQ(test::ReadBytes(path), (Bytes{7, 7})) << after;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.png"}) << after;
  }
  EXPECT_EQ(MessageOf([&] { WritePngFile(path, Bitmap()); }), "A PNG file cannot hold an empty picture");
  EXPECT_EQ(test::ReadBytes(path), (Bytes{7, 7}));
}

Bytes Compressed(const Bytes& data, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// Streams of every block kind: none (empty), fixed codes (short text), stored
// (noise) and dynamic codes (long text), at a fast and a thorough level.
TEST(DeflateJoinTest, FindsTheEndsOfEveryKindOfStreamAndJoinsThem) {
  std::mt19937 random(9);
  Bytes noise(70000), text;
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  for (int i = 0; text.size() < 300000; ++i) {
    const std::string line = "marker " + std::to_string(i * 7919 % 1000) + " at " + std::to_string(i % 613) + "\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  const Bytes inputs[] = {{}, {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'}, noise, text};
  for (int level : {1, 9}) {
    Bytes joined, expected;
    for (const Bytes& input : inputs) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", " << input.size() << " bytes");
      Bytes stream = Compressed(input, level);
      const std::optional<DeflateEnds> ends = FindDeflateEnds(stream);
      ASSERT_TRUE(ends.has_value());
      EXPECT_EQ(ends->Expanded, input.size());
      EXPECT_EQ((ends->EndBit + 7) / 8, stream.size());
      EXPECT_LT(ends->FinalBlockBit, ends->EndBit);
      EXPECT_FALSE(FindDeflateEnds(std::span(stream).first(stream.size() - 1)).has_value());
      OpenDeflateEnd(stream, *ends);
      joined.insert(joined.end(), stream.begin(), stream.end());
      expected.insert(expected.end(), input.begin(), input.end());
    }
    // A stored part, as a stream that cannot be walked is carried, then a
    // final stream.
    AppendStoredDeflate(joined, noise, false);
    expected.insert(expected.end(), noise.begin(), noise.end());
    const Bytes last = Compressed(text, level);
    joined.insert(joined.end(), last.begin(), last.end());
    expected.insert(expected.end(), text.begin(), text.end());

    Bytes out(expected.size());
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::size_t in = 0, got = 0;
    EXPECT_EQ(libdeflate_deflate_decompress_ex(d, joined.data(), joined.size(), out.data(), out.size(), &in, &got),
              LIBDEFLATE_SUCCESS);
    libdeflate_free_decompressor(d);
    EXPECT_EQ(in, joined.size());
    EXPECT_TRUE(out == expected) << "level " << level;
  }
}

TEST(DeflateJoinTest, CombinesAdlerChecksumsAsOneRun) {
  Bytes data(200000);
  std::mt19937 random(2);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  const std::uint32_t whole = libdeflate_adler32(1, data.data(), data.size());
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{65521}, std::size_t{131042}, data.size()}) {
    const std::uint32_t first = libdeflate_adler32(1, data.data(), cut);
    const std::uint32_t second = libdeflate_adler32(1, data.data() + cut, data.size() - cut);
    EXPECT_EQ(Adler32Combine(first, second, data.size() - cut), whole) << cut;
  }
}

}  // namespace
}  // namespace punctara
