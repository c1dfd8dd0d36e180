// Legal pictures too big for the memory at hand: each command run in a child
// process whose address space is limited ends in its message, never in a
// crash or an abort, and leaves the picture and the previous file as they were.
#include <cstdint>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <optional>
#include <random>

#include "HostileHelpers.h"
#include "JpegSegments.h"
#include "image/ImageFiles.h"
#include "support/BmpBuilder.h"
#include "support/JpegFixture.h"
#include "support/PngTiffFixtures.h"

namespace punctara::hostile {
namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;
// 15000 x 15000 pixels take 675 MB at 24 bits and 900 MB at 32 bits.
constexpr std::uint16_t kSide = 15000;

// An RLE8 BMP whose every pixel is colour-table entry 7, coded in full runs
// of 255 with an end of line after each row: a legal file of about 120
// bytes per 15000-pixel row.
Bytes FlatRle8Bmp(std::int32_t width, std::int32_t height) {
  Bytes data;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t left = width; left > 0; left -= 255) {
      data.push_back(static_cast<std::uint8_t>(std::min(left, 255)));
      data.push_back(7);
    }
    data.push_back(0);
    data.push_back(0);
  }
  data.push_back(0);
  data.push_back(1);
  return test::BmpBuilder().Info(width, height, 8, 1).Ramp(256).Pixels(std::move(data)).Build();
}

Bytes FlatJpeg(std::uint16_t width, std::uint16_t height) {
  const Bytes headers = test::MakeJpeg(16, 16, {}, [](int, int, JSAMPLE* p) { p[0] = p[1] = p[2] = 128; });
  return FlatGreyJpeg(headers, width, height);
}

// A 66 KB colour JPEG (a 64 KiB comment and a 16 x 16 picture) declaring
// 65500 x 65500 pixels, which alone would take 12.9 GB: under a lowered
// address-space limit it must end in a message, not in the kernel's hands.
Bytes LargestDeclaredJpeg() {
  const Bytes small =
      test::MakeJpeg(16, 16, {}, [](int x, int, JSAMPLE* p) { p[0] = p[1] = p[2] = static_cast<JSAMPLE>(x); });
  Bytes out(small.begin(), small.begin() + 2);
  out.insert(out.end(), {0xFF, 0xFE, 0xFF, 0xFF});
  out.resize(out.size() + 0xFFFD, 'c');
  out.insert(out.end(), small.begin() + 2, small.end());
  for (const JpegSegment& s : JpegSegments(out)) {
    if (s.Code == 0xC0) {
      for (std::size_t at : {s.Start + 5, s.Start + 7}) out[at] = 0xFF, out[at + 1] = 0xDC;
    }
  }
  return out;
}

// Valgrind keeps the address space itself; AddressSanitizer reserves its
// shadow before the limit (which is set above the present size) and copes
// with a refused allocation only when told to return null.
bool LimitsCannotApply() {
  if (UnderValgrind()) return true;
  const char* options = std::getenv("ASAN_OPTIONS");
  return UnderAddressSanitizer() &&
         (options == nullptr || std::string(options).find("allocator_may_return_null=1") == std::string::npos);
}
constexpr const char* kWhyNot = "under Valgrind, or AddressSanitizer without allocator_may_return_null=1";

// The message of an open in the child, and whether the picture kept its state.
std::string OpenOutcome(const std::function<void(Picture&)>& open) {
  Picture picture = OpenedPicture();
  const PictureState before = StateOf(picture);
  const std::string message = MessageOf([&] { open(picture); });
  return message + (StateOf(picture) == before ? "" : " (the picture changed)");
}

TEST(MemoryLimitTest, TheFixturesAreLegalPictures) {
  // The generators at a size that is cheap to open: every pixel as coded.
  ScratchFolder folder;
  WriteBytes(folder / "flat.bmp", FlatRle8Bmp(600, 30));
  WriteBytes(folder / "flat.jpg", FlatJpeg(600, 30));
  for (const char* name : {"flat.bmp", "flat.jpg"}) {
    Picture picture;
    OpenImageInto(picture, folder / name);
    const Bitmap& b = picture.Peek();
    ASSERT_EQ(b.Width(), 600) << name;
    ASSERT_EQ(b.Height(), 30) << name;
    const Colour expected =
        std::string(name) == "flat.bmp" ? 0x07F803u : 0x808080u;  // ramp entry 7: red 3, green 248, blue 7
    std::size_t other = 0;
    for (std::int32_t y = 0; y < 30; ++y)
      for (std::int32_t x = 0; x < 600; ++x) other += b.PixelColour(x, y) != expected;
    EXPECT_EQ(other, 0u) << name;
  }
}

TEST(MemoryLimitTest, OpeningAPictureTooBigForMemoryGivesItsMessage) {
  if (LimitsCannotApply()) GTEST_SKIP() << kWhyNot;
  ScratchFolder folder;
  const std::string bmp = folder / "big.bmp", jpeg = folder / "big.jpg";
  WriteBytes(bmp, FlatRle8Bmp(kSide, kSide));
  WriteBytes(jpeg, FlatJpeg(kSide, kSide));
  WriteBytes(folder / "largest.jpg", LargestDeclaredJpeg());
  const ImageExtent control{625, 385};
  const struct {
    const char* name;
    std::function<void(Picture&)> open;
    const char* message;
  } rows[] = {
      {"Open image, RLE8 BMP", [&](Picture& p) { OpenImageInto(p, bmp); }, "Bitmap image is not valid"},
      {"Open mask bitmap, RLE8 BMP", [&](Picture& p) { OpenMaskInto(p, control, bmp); }, "Bitmap image is not valid"},
      {"Open image, baseline JPEG", [&](Picture& p) { OpenImageInto(p, jpeg); }, "JPEG error #53"},
      {"Open image, 65500 x 65500 declared in 66 KB", [&](Picture& p) { OpenImageInto(p, folder / "largest.jpg"); },
       "JPEG error #53"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(InChildWithHeadroom(
                  384 * kMegabyte, [] {}, [&] { return OpenOutcome(row.open); }),
              row.message)
        << row.name;
  }
}

// Declared sizes whose 24-bit store cannot be had, most of them products and
// row lengths that wrap in 32 bits: each is a bitmap that cannot be made,
// whatever the file holds, before its rows are looked for.
TEST(MemoryLimitTest, BmpSizeThatCannotBeHeldIsABitmapThatCannotBeMade) {
  if (LimitsCannotApply()) GTEST_SKIP() << kWhyNot;
  using test::BmpBuilder;
  const struct {
    const char* name;
    Bytes file;
  } rows[] = {
      {"65536 x 65536 at 1 bpp (2^32 pixels), one row present",
       BmpBuilder().Info(65536, 65536, 1).Ramp(2).Pixels(Bytes(8192, 0)).Build()},
      {"row of 3 x 0x55555556 bytes wraps to 2 in 32 bits",
       BmpBuilder().Info(0x55555556, 3, 24).Pixels(Bytes(12, 0)).Build()},
      {"top-down 1 x 2147483647", BmpBuilder().Info(1, -INT32_MAX, 24).Pixels(Bytes(4, 0)).Build()},
      {"OS/2 65535 x 65535 at 24 bpp", BmpBuilder().Core(65535, 65535, 24).Pixels(Bytes(4, 0)).Build()},
      {"3,000,000 x 2,000,000, no machine's memory", BmpBuilder().Info(3'000'000, 2'000'000, 24).Build()},
      {"720,000,000 x 1 RLE8", BmpBuilder().Info(720'000'000, 1, 8, 1).Ramp(256).Pixels({0, 1}).Build()},
      {"60000 x 60000 in 60 bytes", BmpBuilder().Info(60000, 60000, 24).Pixels({1, 2, 3, 4, 5, 6}).Build()},
      {"60000 x 60000 RLE8 from a few bytes", BmpBuilder().Info(60000, 60000, 8, 1).Ramp(256).Pixels({0, 1}).Build()},
  };
  ScratchFolder folder;
  const ImageExtent control{625, 385};
  for (const auto& row : rows) {
    WriteBytes(folder / "big.bmp", row.file);
    for (const bool mask : {false, true}) {
      EXPECT_EQ(InChildWithHeadroom(
                    384 * kMegabyte, [] {},
                    [&] {
                      return OpenOutcome([&](Picture& p) {
                        if (mask) {
                          OpenMaskInto(p, control, folder / "big.bmp");
                        } else {
                          OpenImageInto(p, folder / "big.bmp");
                        }
                      });
                    }),
                "Bitmap image is not valid")
          << row.name << (mask ? ", as a mask" : "");
    }
  }
}

// Bytes appended after everything a reader looks at, so that a file reaches
// the size that some declared pictures need to pass the coarse per-byte bounds.
Bytes PaddedTo(Bytes file, std::size_t size) {
  if (file.size() < size) file.resize(size, 0);
  return file;
}

// A small file of each format declaring a picture of hundreds of megapixels:
// refusing it, at once or when its data run out, costs a few megabytes, not
// the declared picture's store.
TEST(MemoryLimitTest, RefusingASmallFileThatDeclaresAHugePictureTakesLittleMemory) {
  if (UnderAddressSanitizer() || UnderValgrind()) GTEST_SKIP() << "resident sizes are not the program's own there";
  constexpr std::size_t kMostGrowth = 64 * kMegabyte;
  const auto png = [](int colourType, int depth, std::uint32_t side) {
    test::PngPicture p{.Width = 19, .Height = 13, .ColourType = colourType, .Depth = depth};
    p.Samples.assign(std::size_t{19} * 13 * static_cast<unsigned>(test::PngChannels(colourType)), 1);
    const std::uint8_t s[4] = {static_cast<std::uint8_t>(side >> 24), static_cast<std::uint8_t>(side >> 16),
                               static_cast<std::uint8_t>(side >> 8), static_cast<std::uint8_t>(side)};
    return PaddedTo(
        test::WithChunkField(test::EncodePng(p), "IHDR", 0, {s[0], s[1], s[2], s[3], s[0], s[1], s[2], s[3]}), 12'800);
  };
  const auto tiff = [](std::uint16_t compression, std::uint16_t samples) {
    test::TiffPage p{
        .Width = 16,
        .Height = 16,
        .SamplesPerPixel = samples,
        .Photometric = samples == 1 ? std::uint16_t{PHOTOMETRIC_MINISBLACK} : std::uint16_t{PHOTOMETRIC_RGB},
        .Compression = compression,
        .RowsPerStrip = 16};
    p.Samples.assign(std::size_t{16} * 16 * samples, 100);
    Bytes file = test::EncodeTiff({p});
    for (const std::uint16_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP})
      file = test::WithTiffTag(std::move(file), tag, 25600);
    return PaddedTo(std::move(file), 10'240);
  };
  const struct {
    const char* name;
    const char* file;
    Bytes bytes;
  } rows[] = {
      {"BMP, 60000 x 60000 in 60 bytes", "x.bmp", test::BmpBuilder().Info(60000, 60000, 24).Pixels({1, 2, 3}).Build()},
      {"JPEG, 65500 x 65500 in 66 KB, its scan naming a missing table", "x.jpg",
       [] {
         // A JPEG that ends early is shown with the rest filled in, so a
         // refusal needs damage libjpeg does not fill in.
         Bytes b = LargestDeclaredJpeg();
         for (const JpegSegment& s : JpegSegments(b))
           if (s.Code == 0xDA) b[s.Start + 6] = 0x33;
         return b;
       }()},
      {"PNG, 16-bit RGB, 14000 x 14000 in 12.5 KB", "x.png", png(PNG_COLOR_TYPE_RGB, 16, 14000)},
      {"PNG, 1-bit grey, 10000 x 10000 in 12.5 KB, its data running out", "x.png", png(PNG_COLOR_TYPE_GRAY, 1, 10000)},
      {"TIFF, uncompressed RGB, 25600 x 25600 in 10 KB", "x.tif", tiff(COMPRESSION_NONE, 3)},
      {"TIFF, Deflate RGB, 25600 x 25600 in 10 KB", "x.tif", tiff(COMPRESSION_ADOBE_DEFLATE, 3)},
      {"TIFF, JPEG grey, 25600 x 25600 in 10 KB, its data running out", "x.tif", tiff(COMPRESSION_JPEG, 1)},
  };
  ScratchFolder folder;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(folder / row.file, row.bytes);
    const std::string outcome = InChild([&] {
      // A store kept from an earlier test would be room taken before the probe.
      Bitmap::ReleaseSpareStore();
      const PeakResidentProbe probe;
      if (!probe.Available()) return std::string("no probe");
      Picture picture;
      const std::string message = MessageOf([&] { OpenImageInto(picture, folder / row.file); });
      const std::size_t growth = probe.Growth();
      return message + (growth > kMostGrowth ? " (" + std::to_string(growth / kMegabyte) + " MB)" : "");
    });
    if (outcome == "no probe") GTEST_SKIP() << "the resident high-water mark cannot be reset here";
    EXPECT_NE(outcome, "no error");
    EXPECT_EQ(outcome.find(" MB)"), std::string::npos) << outcome;
  }
}

// The message of a save in the child, and whether the previous file and the
// folder stayed as they were.
std::string SaveOutcome(const ScratchFolder& folder, const std::string& path, const std::function<void()>& save) {
  const std::string message = MessageOf(save);
  std::string outcome = message;
  if (ReadBytes(path) != Bytes{1, 2, 3}) outcome += " (the previous file changed)";
  if (folder.Names().size() != 1) outcome += " (a file was left behind)";
  return outcome;
}

TEST(MemoryLimitTest, SavingWhatMemoryCannotHoldGivesItsMessageAndKeepsThePreviousFile) {
  if (LimitsCannotApply()) GTEST_SKIP() << kWhyNot;
  const Marker markers[] = {{100, 100, 20, 20, 0x0000FF}};
  std::optional<Picture> picture;
  const auto big24 = [&] {
    picture.emplace();
    picture->Assign(Bitmap::Filled(8000, 8000, 24, 0x808080));  // 192 MB
  };
  const auto big32 = [&] {
    picture.emplace();
    picture->Assign(Bitmap::Filled(8000, 8000, 32, 0xFFFFFF));  // as a mask on a picture never opened leaves it
  };
  const struct {
    const char* name;
    const char* file;
    std::function<void()> prepare;
    std::function<void(const std::string&)> save;
    const char* message;
  } rows[] = {
      {"Save image as BMP: no room to copy the picture for the markers", "out.bmp", big24,
       [&](const std::string& path) { SaveImageFile(path, *picture, markers); }, "Out of memory"},
      {"Save image as JPEG: no room to bring a 32-bit picture to 24 bits", "out.jpg", big32,
       [&](const std::string& path) { SaveImageFile(path, *picture, {}); }, "JPEG error #53"},
      {"Save markers as a bitmap of 15000 x 15000", "markers.bmp", [] {},
       [&](const std::string& path) {
         SaveMarkerBitmapFile(path, {kSide, kSide}, markers);
       },
       "Out of memory"},
  };
  for (const auto& row : rows) {
    ScratchFolder folder;
    const std::string path = folder / row.file;
    WriteBytes(path, {1, 2, 3});
    EXPECT_EQ(InChildWithHeadroom(96 * kMegabyte, row.prepare,
                                  [&] { return SaveOutcome(folder, path, [&] { row.save(path); }); }),
              row.message)
        << row.name;
  }
}

// A stream that has grown and then cannot grow again (no memory for the next,
// doubled buffer) must end in its message with every buffer released once:
// libjpeg's own memory destination frees its earlier buffers as it grows and
// reports only the last, at the end, which made this path free one twice.
TEST(MemoryLimitTest, JpegStreamThatCannotGrowGivesItsMessageAndReleasesItsMemory) {
  if (LimitsCannotApply()) GTEST_SKIP() << kWhyNot;
  ScratchFolder folder;
  const std::string path = folder / "noise.jpg";
  WriteBytes(path, {1, 2, 3});
  std::optional<Picture> picture;
  const auto prepare = [&] {
    Bitmap noise(2048, 2048, 24);  // about 4 MB of JPEG at quality 90
    std::mt19937 random(3);
    for (std::int32_t y = 0; y < 2048; ++y) {
      std::uint8_t* row = noise.MutableRow(y);
      for (int i = 0; i < 2048 * 3; ++i) row[i] = static_cast<std::uint8_t>(random());
    }
    picture.emplace();
    picture->Assign(std::move(noise));
  };
  const auto save = [&] {
    const struct mallinfo2 before = mallinfo2();
    std::string outcome = SaveOutcome(folder, path, [&] { SaveImageFile(path, *picture, {}); });
    const struct mallinfo2 after = mallinfo2();
    const auto held = [](const struct mallinfo2& m) { return static_cast<long long>(m.uordblks + m.hblkhd); };
    if (held(after) - held(before) > 64 * 1024) {
      outcome += " (" + std::to_string(held(after) - held(before)) + " bytes not released)";
    }
    return outcome;
  };
  EXPECT_EQ(InChildWithHeadroom(3 * kMegabyte, prepare, save), "JPEG error #53");
}

}  // namespace
}  // namespace punctara::hostile
