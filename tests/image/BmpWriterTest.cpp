// Tests of the BMP encoder: header bytes for every kind of bitmap, row
// layout, round trips through the reader, and targets that cannot be created or
// written (the failures every writer shares are in WriterFailuresTest).
#include "image/BmpWriter.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "ProgressRecorder.h"
#include "common/Error.h"
#include "common/SafeFile.h"
#include "image/BmpReader.h"
#include "support/BmpBuilder.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::Bytes;
using test::Get16;
using test::Get32;
using test::MessageOf;

// Entry i is the grey of value i with a fourth byte of 0, so an entry written at the wrong index
// shows up in a comparison. Keep n at 256 or below, because the cast to a byte would wrap and
// repeat greys.
std::vector<PaletteEntry> GreyPalette(int n) {
  std::vector<PaletteEntry> p;
  for (int i = 0; i < n; ++i)
    p.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0});
  return p;
}

// A bitmap whose pixel bytes count up from 1, so rows and order are visible.
Bitmap Counting(std::int32_t w, std::int32_t h, int bpp) {
  Bitmap b(w, h, bpp);
  // Counts the pixel bytes of a row without its padding: width 3 at 24 bits uses 9 bytes although
  // the stride is 12. The padding is deliberately left alone, so the tests can expect zeros there.
  // The division works only for depths that are whole bytes.
  const std::size_t used = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp / 8);
  // Wraps from 255 to 0 in larger bitmaps such as the 1000 x 1000 one below, so values are unique
  // only while the bitmap has at most 255 pixel bytes.
  std::uint8_t v = 1;
  for (std::int32_t y = 0; y < h; ++y)
    for (std::size_t i = 0; i < used; ++i) b.MutableRow(y)[i] = v++;
  return b;
}

// The pixel offset follows from header and table: 14 + 40 = 54 without a table, 54 + 4 x 256 =
// 1078 and 54 + 4 x 236 = 998 with one. The stride is 12 in each case, since 3 x 3 = 9 bytes round
// up to 12 and 3 x 4 is already 12.
TEST(BmpWriterTest, HeadersFollowTheBitmapKind) {
  Bitmap fromEightBit = Counting(3, 2, 24);
  fromEightBit.Palette = GreyPalette(256);
  Bitmap fromGreyJpeg = Counting(3, 2, 24);
  fromGreyJpeg.Palette = GreyPalette(236);
  Bitmap os2 = Counting(3, 2, 24);
  os2.Style = HeaderStyle::Os2;
  // This palette must not reach the file: the expected offset of 26 is 14 + 12, which leaves no
  // room for a table.
  os2.Palette = GreyPalette(16);
  const struct {
    const char* name;
    Bitmap bitmap;
    std::uint32_t headerSize, offset, bpp, colours, stride;
  } cases[] = {
      {"24-bit without palette", Counting(3, 2, 24), 40, 54, 24, 0, 12},
      {"24-bit keeping an 8-bit source's table", fromEightBit, 40, 1078, 24, 256, 12},
      {"24-bit keeping a grey JPEG's map", fromGreyJpeg, 40, 998, 24, 236, 12},
      {"32-bit marker bitmap", Counting(3, 2, 32), 40, 54, 32, 0, 12},
      {"OS/2 style", os2, 12, 26, 24, 0, 12},
  };
  test::ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / "out.bmp";
    WriteBmpFile(path, c.bitmap);
    const Bytes f = test::ReadBytes(path);
    // The size is asserted before anything else because the checks below index into the bytes and
    // would run past the end of a short file.
    ASSERT_EQ(f.size(), c.offset + c.stride * 2);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(Get32(f, 2), f.size());
    EXPECT_EQ(Get32(f, 6), 0u);  // reserved
    EXPECT_EQ(Get32(f, 10), c.offset);
    EXPECT_EQ(Get32(f, 14), c.headerSize);
    // The 12-byte header stores width and height in 16 bits each and ends at byte 26, where the
    // pixels start. The 40-byte checks would misread it, so the case stops here.
    if (c.headerSize == 12) {
      EXPECT_EQ(Get16(f, 18), 3u);
      EXPECT_EQ(Get16(f, 20), 2u);
      EXPECT_EQ(Get16(f, 22), 1u);
      EXPECT_EQ(Get16(f, 24), c.bpp);
      continue;
    }
    EXPECT_EQ(Get32(f, 18), 3u);
    EXPECT_EQ(Get32(f, 22), 2u);  // positive: rows bottom-up
    EXPECT_EQ(Get16(f, 26), 1u);
    EXPECT_EQ(Get16(f, 28), c.bpp);
    EXPECT_EQ(Get32(f, 30), 0u);
    EXPECT_EQ(Get32(f, 34), c.stride * 2);
    EXPECT_EQ(Get32(f, 38), 0u);
    EXPECT_EQ(Get32(f, 42), 0u);
    EXPECT_EQ(Get32(f, 46), c.colours);
    EXPECT_EQ(Get32(f, 50), 0u);
    for (std::uint32_t i = 0; i < c.colours; ++i) {
      const PaletteEntry& e = c.bitmap.Palette[i];
      // Entry i takes the four bytes from 54 + 4i, in the order blue, green, red, zero. Entry 2,
      // for example, lies at bytes 62 to 65.
      ASSERT_EQ(Bytes(f.begin() + 54 + 4 * i, f.begin() + 58 + 4 * i), (Bytes{e.Blue, e.Green, e.Red, 0})) << i;
    }
  }
}

TEST(BmpWriterTest, RowsGoBottomUpWithZeroPaddingAndZeroFourthBytes) {
  test::ScratchFolder folder;
  // Drops the 54 header bytes, which is right only for files with the 40-byte header and no colour
  // table, as both bitmaps here produce.
  const auto pixelData = [&](const std::string& name) {
    const Bytes f = test::ReadBytes(folder / name);
    return Bytes(f.begin() + 54, f.end());
  };
  WriteBmpFile(folder / "a.bmp", Counting(1, 2, 24));
  // Row 0 holds 1, 2, 3 and row 1 holds 4, 5, 6. The lower row comes first in the file, and each
  // row of 3 bytes is padded with one zero.
  EXPECT_EQ(pixelData("a.bmp"), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
  WriteBmpFile(folder / "b.bmp", Counting(1, 2, 32));
  // Counting also fills the fourth byte of each pixel, with 4 and 8 here, so the zeros show that
  // the writer replaces it instead of copying it.
  EXPECT_EQ(pixelData("b.bmp"), (Bytes{5, 6, 7, 0, 1, 2, 3, 0}));
}

// The sources differ in depth, header, row order and compression. In the RLE4 case the pair 5,
// 0x12 stands for five pixels with indexes 1, 2, 1, 2, 1, and the pair 0, 1 ends the bitmap.
TEST(BmpWriterTest, WhatIsReadIsWrittenBackWithTheSamePixels) {
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"8 bpp", test::BmpBuilder().Info(3, 2, 8).Ramp(256).Pixels({1, 2, 3, 0, 250, 251, 252, 0}).Build()},
      {"OS/2 24 bpp",
       test::BmpBuilder().Core(2, 2, 24).Pixels({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}).Build()},
      {"top-down 24 bpp", test::BmpBuilder().Info(1, -2, 24).Pixels({1, 2, 3, 0, 4, 5, 6, 0}).Build()},
      {"RLE4", test::BmpBuilder().Info(5, 1, 4, 2).Ramp(16).Pixels({5, 0x12, 0, 1}).Build()},
  };
  test::ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap first = ReadBmp(c.file);
    WriteBmpFile(folder / "round.bmp", first);
    const Bitmap second = ReadBmpFile(folder / "round.bmp");
    ASSERT_EQ(second.Width(), first.Width());
    ASSERT_EQ(second.Height(), first.Height());
    // Colours are compared rather than raw rows, so the check does not depend on how either file
    // stored its pixels.
    for (std::int32_t y = 0; y < first.Height(); ++y)
      for (std::int32_t x = 0; x < first.Width(); ++x) EXPECT_EQ(second.PixelColour(x, y), first.PixelColour(x, y));
    EXPECT_EQ(second.Style, first.Style);
    // The core header carries no colour table; the info header keeps it.
    EXPECT_EQ(second.Palette.size(), first.Style == HeaderStyle::Os2 ? 0u : first.Palette.size());
  }
}

TEST(BmpWriterTest, ReportsTheRowsWrittenAndWritesTheSameFileWithAProgressSink) {
  // Large enough to go out in several pieces.
  const Bitmap big = Counting(1000, 1000, 24);
  // The sink is a parameter of the lambda, so the helper decides which sink each write gets while
  // the bitmap stays the same. The first argument is the number of rows expected, equal to the
  // bitmap's height.
  test::ExpectRowsReportedAndSameFile(
      1000, ".bmp", [&](const std::string& path, ProgressSink* progress) { WriteBmpFile(path, big, {}, progress); });
}

TEST(BmpWriterTest, TargetThatCannotBeCreatedIsNamed) {
  test::ScratchFolder folder;
  // Neither "no" nor "such" exists, so this also shows that the writer does not create folders on
  // the way. The second check names an existing folder as the target.
  const std::string missingFolder = folder / "no/such/out.bmp";
  EXPECT_EQ(MessageOf([&] { WriteBmpFile(missingFolder, Counting(2, 2, 24)); }), "Cannot create file " + missingFolder);
  EXPECT_EQ(MessageOf([&] { WriteBmpFile(folder.Path(), Counting(2, 2, 24)); }), "Cannot create file " + folder.Path());
}

TEST(BmpWriterTest, ReadOnlyTargetFailsAndStaysUnchanged) {
  test::ScratchFolder folder;
  const std::string path = folder / "locked.bmp";
  test::WriteBytes(path, {9, 9, 9});
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Opens the folder to everyone, so that the child without privileges can reach it and create
  // files in it. The refusal must then come from the mode of the file itself, even for a writer
  // that could put a new file in its place.
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  std::string message;
  if (::geteuid() != 0) {
    message = MessageOf([&] { WriteBmpFile(path, Counting(2, 2, 24)); });
  } else {
    // Root may write anything: the check runs in a child without privileges.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is dropped first, because a process that has given up root may no longer change
      // it. A failed check in the child would not reach the parent's test result, so the outcome
      // travels as the exit code. Leaving through _exit keeps the child from running the
      // destructor of the scratch folder or the remaining tests.
      const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
                      MessageOf([&] { WriteBmpFile(path, Counting(2, 2, 24)); }) == "Cannot create file " + path;
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Turns the exit code back into a message, so the one check below serves both branches.
    message = WEXITSTATUS(status) == 0 ? "Cannot create file " + path : "wrong outcome in the child";
  }
  EXPECT_EQ(message, "Cannot create file " + path);
  EXPECT_EQ(test::ReadBytes(path), (Bytes{9, 9, 9}));
  // The old file must be the only entry, so a temporary file left by the failed write would be
  // noticed.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"locked.bmp"});
}

TEST(BmpWriterTest, FullDiskKeepsThePreviousFile) {
  test::ScratchFolder folder;
  const std::string mountPoint = folder / "small";
  ASSERT_EQ(::mkdir(mountPoint.c_str(), 0777), 0);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here (needs root with mount rights)";
  }
  // The old file is written after the mount, since mounting hides whatever the folder held before.
  const std::string path = mountPoint + "/full.bmp";
  test::WriteBytes(path, {5, 5, 5});
  // The pixels need 200 x 600 = 120000 bytes and the disk holds 65536, so the write fails partway.
  // The checks from here on are EXPECT, because an ASSERT would return before the umount at the
  // end.
  EXPECT_EQ(MessageOf([&] { WriteBmpFile(path, Counting(200, 200, 24)); }), "Stream write error");
  EXPECT_EQ(test::ReadBytes(path), (Bytes{5, 5, 5}));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(mountPoint)) ++entries;
  EXPECT_EQ(entries, 1u);
  ::umount(mountPoint.c_str());
}

}  // namespace
}  // namespace punctara
