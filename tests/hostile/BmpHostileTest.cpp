// Hostile BMP files through Open image and Open mask bitmap: sizes that
// overflow or that no memory holds, offsets and colour tables that point past
// the file, run-length data that runs past rows and bitmap, odd bit-field
// masks. Each file ends in its exact message with the picture untouched, or
// in the exact picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "HostileHelpers.h"
#include "common/MemoryBudget.h"
#include "image/BmpReader.h"
#include "image/ImageFiles.h"
#include "support/BmpBuilder.h"

namespace punctara::hostile {
namespace {

using test::BmpBuilder;

constexpr const char* kReadError = "Stream read error";

constexpr Colour Rgb(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }
// Entry i of BmpBuilder::Ramp.
constexpr Colour Ramp(unsigned i) { return Rgb(i / 2, (255 - i) & 0xFF, i & 0xFF); }
constexpr Colour kBlack = 0;

std::vector<Colour> PixelsOf(const Bitmap& b) {
  std::vector<Colour> out;
  for (std::int32_t y = 0; y < b.Height(); ++y)
    for (std::int32_t x = 0; x < b.Width(); ++x) out.push_back(b.PixelColour(x, y));
  return out;
}

// A valid 1 x 1 file whose info-header size field claims 4 GiB.
Bytes HeaderOf4GiB() {
  Bytes b = BmpBuilder().Info(1, 1, 24).Pixels({0, 0, 0, 0}).Build();
  test::Put32(b, 14, 0xFFFFFFFF);
  return b;
}

struct Row {
  const char* name;
  Bytes file;
  const char* message;  // nullptr: the file opens
  std::int32_t width = 0, height = 0;
  std::vector<Colour> pixels = {};  // top-down, left to right
};

TEST(BmpHostileTest, EveryFileEndsInItsMessageWithThePictureUntouchedOrInItsPicture) {
  const Row rows[] = {
      // Declared sizes far beyond the file's bytes and the memory at hand
      // are in MemoryLimitTest, where the memory is known.
      {"info header of 4 GiB", HeaderOf4GiB(), kReadError},
      // Offsets and colour tables.
      {"pixel offset 0xFFFFFFFF and no rows", BmpBuilder().Info(1, 1, 24).Offset(0xFFFFFFFF).Build(), kReadError},
      {"257 colours at 8 bpp swallow the pixel rows",
       BmpBuilder().Info(1, 1, 8).ColoursUsed(257).Ramp(256).Pixels({0, 0, 0, 0}).Build(), kReadError},
      {"OS/2 colour table of 3-byte entries cut short", BmpBuilder().Core(1, 1, 8).Ramp(100).Build(), kReadError},
      {"300 colours at 8 bpp: the rows follow all of them, the first 256 are kept",
       BmpBuilder().Info(2, 1, 8).ColoursUsed(300).Ramp(300).Pixels({255, 7, 0, 0}).Build(),
       nullptr,
       2,
       1,
       {Ramp(255), Ramp(7)}},
      // Run-length data that goes where the bitmap does not.
      {"RLE8 delta past the right edge: the run there is dropped",
       BmpBuilder().Info(3, 2, 8, 1).Ramp(256).Pixels({1, 5, 0, 2, 10, 0, 2, 7, 0, 0, 3, 9, 0, 1}).Build(),
       nullptr,
       3,
       2,
       {Ramp(9), Ramp(9), Ramp(9), Ramp(5), Ramp(0), Ramp(0)}},
      {"RLE8 delta below the last row ends the picture",
       BmpBuilder().Info(2, 2, 8, 1).Ramp(256).Pixels({1, 3, 0, 2, 0, 5, 2, 7, 0, 1}).Build(),
       nullptr,
       2,
       2,
       {Ramp(0), Ramp(0), Ramp(3), Ramp(0)}},
      {"RLE8 end-of-line escapes beyond the last row",
       BmpBuilder().Info(1, 1, 8, 1).Ramp(256).Pixels({0, 0, 0, 0, 0, 0, 1, 3, 0, 1}).Build(),
       nullptr,
       1,
       1,
       {Ramp(0)}},
      {"RLE8 absolute run longer than the data left",
       BmpBuilder().Info(4, 1, 8, 1).Ramp(256).Pixels({0, 6, 1, 2, 3}).Build(),
       nullptr,
       4,
       1,
       {Ramp(1), Ramp(2), Ramp(3), Ramp(0)}},
      {"RLE8 absolute run longer than the row",
       BmpBuilder().Info(2, 2, 8, 1).Ramp(256).Pixels({0, 4, 1, 2, 3, 4, 0, 0, 1, 9, 0, 1}).Build(),
       nullptr,
       2,
       2,
       {Ramp(9), Ramp(0), Ramp(1), Ramp(2)}},
      {"RLE4 run longer than the row",
       BmpBuilder().Info(3, 1, 4, 2).Ramp(16).Pixels({7, 0x12, 0, 1}).Build(),
       nullptr,
       3,
       1,
       {Ramp(1), Ramp(2), Ramp(1)}},
      {"RLE image size of 4 GiB: the data ends with the file",
       BmpBuilder().Info(2, 1, 8, 1).ImageSize(0xFFFFFFFF).Ramp(256).Pixels({2, 4, 0, 1}).Build(),
       nullptr,
       2,
       1,
       {Ramp(4), Ramp(4)}},
      {"RLE image size shorter than the data: the rest is not read",
       BmpBuilder().Info(2, 1, 8, 1).ImageSize(2).Ramp(256).Pixels({1, 4, 1, 5, 0, 1}).Build(),
       nullptr,
       2,
       1,
       {Ramp(4), Ramp(0)}},
      // Bit-field masks.
      {"32-bit masks of zero inside a 124-byte header give black",
       BmpBuilder().Info(1, 1, 32, 3, 124).Masks(0, 0, 0).Pixels({1, 2, 3, 4}).Build(),
       nullptr,
       1,
       1,
       {kBlack}},
      {"32-bit masks of all 32 bits scale the whole pixel",
       BmpBuilder()
           .Info(2, 1, 32, 3, 124)
           .Masks(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
           .Pixels({0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF})
           .Build(),
       nullptr,
       2,
       1,
       {Rgb(128, 128, 128), Rgb(255, 255, 255)}},
      {"one-bit masks at both ends of the pixel",
       BmpBuilder().Info(1, 1, 32, 3).Masks(0x80000000, 0x1, 0x2).Pixels({1, 0, 0, 0x80}).Build(),
       nullptr,
       1,
       1,
       {Rgb(255, 255, 0)}},
      {"16-bit masks above the pixel's bits see nothing",
       BmpBuilder().Info(1, 1, 16, 3).Masks(0xFFFF0000, 0xFFFF0000, 0xFFFF0000).Pixels({0xFF, 0xFF, 0, 0}).Build(),
       nullptr,
       1,
       1,
       {kBlack}},
      // No pixels at all, however tall.
      {"0 x 2147483647 is an empty picture", BmpBuilder().Info(0, INT32_MAX, 24).Build(), nullptr, 0, INT32_MAX},
  };
  ScratchFolder folder;
  const ImageExtent control{625, 385};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = folder / "hostile.bmp";
    WriteBytes(path, row.file);

    Picture opened = OpenedPicture();
    const Bitmap shown = opened.Peek();
    const PictureState before = StateOf(opened);
    const std::string message = MessageOf([&] { OpenImageInto(opened, path); });

    Picture masked = OpenedPicture();
    bool maskRead = false;
    EXPECT_EQ(MessageOf([&] { maskRead = OpenMaskInto(masked, control, path); }), message);

    if (row.message != nullptr) {
      EXPECT_EQ(message, row.message);
      EXPECT_EQ(StateOf(opened), before);
      EXPECT_TRUE(opened.Peek().SharesPixelsWith(shown));
      EXPECT_EQ(StateOf(masked), before);
      // A picture never opened stays empty: no white picture is made for a
      // mask that cannot be read, and a BMP is read before anything is replaced.
      Picture fresh, freshMask;
      EXPECT_EQ(MessageOf([&] { OpenImageInto(fresh, path); }), row.message);
      EXPECT_EQ(MessageOf([&] { OpenMaskInto(freshMask, control, path); }), row.message);
      EXPECT_TRUE(fresh.IsEmpty());
      EXPECT_TRUE(freshMask.IsEmpty());
      continue;
    }
    ASSERT_EQ(message, "no error");
    const Bitmap& b = opened.Peek();
    EXPECT_EQ(b.Width(), row.width);
    EXPECT_EQ(b.Height(), row.height);
    if (b.IsEmpty()) {
      EXPECT_TRUE(row.pixels.empty());
    } else {
      EXPECT_EQ(b.BitsPerPixel(), 24);
      EXPECT_EQ(PixelsOf(b), row.pixels);
    }
    EXPECT_TRUE(maskRead);
    EXPECT_EQ(masked.Peek().Width(), 7);
    EXPECT_EQ(masked.Peek().Height(), 5);
  }
}

// One row of 720,000,000 RLE8 pixels: every byte offset into it passes 2^31,
// so any offset formed in int would wrap. Entry 0 of the colour table is
// not black, so the whole row is filled before the runs are expanded.
TEST(BmpHostileTest, WideRunLengthRowIsAddressedIn64Bits) {
  constexpr std::int32_t kWidth = 720'000'000;
  if (!MemoryCanHold(std::uint64_t{kWidth} * 3 + (std::uint64_t{64} << 20))) {
    GTEST_SKIP() << "needs 2.2 GB of memory for the picture";
  }
  Bytes data = {2, 5};  // pixels 0 and 1: entry 5
  std::int64_t x = 2;
  while (x < kWidth - 5) {
    const auto step = static_cast<std::uint8_t>(std::min<std::int64_t>(255, kWidth - 5 - x));
    data.insert(data.end(), {0, 2, step, 0});  // delta right
    x += step;
  }
  data.insert(data.end(), {5, 9, 0, 1});  // the last five pixels: entry 9
  const Bitmap b = ReadBmp(BmpBuilder().Info(kWidth, 1, 8, 1).Ramp(256).Pixels(std::move(data)).Build());
  ASSERT_EQ(b.Width(), kWidth);
  ASSERT_EQ(b.Height(), 1);
  EXPECT_EQ(b.PixelColour(0, 0), Ramp(5));
  EXPECT_EQ(b.PixelColour(1, 0), Ramp(5));
  EXPECT_EQ(b.PixelColour(2, 0), Ramp(0));
  EXPECT_EQ(b.PixelColour(kWidth - 6, 0), Ramp(0));
  for (std::int32_t at = kWidth - 5; at < kWidth; ++at) EXPECT_EQ(b.PixelColour(at, 0), Ramp(9)) << at;
}

}  // namespace
}  // namespace punctara::hostile
