// The leak loop: every open, save, import and export of the command cores,
// the failing ones included, run many times over. Resident memory must not
// grow between the 10th and the 200th round, no descriptor may stay open
// and no file may be left behind. Run it under Valgrind or LeakSanitizer to
// see every block (docs/robustness.md): there the resident figure is theirs,
// so only they judge it.
#include <cstdint>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iostream>

#include "HostileHelpers.h"
#include "JpegSegments.h"
#include "common/Error.h"
#include "common/SafeFile.h"
#include "image/BmpWriter.h"
#include "image/ImageFiles.h"
#include "image/JpegWriter.h"
#include "model/MarkerTable.h"
#include "support/BmpBuilder.h"
#include "support/JpegFixture.h"
#include "textio/MarkerTextFile.h"

namespace punctara::hostile {
namespace {

constexpr int kWidth = 160, kHeight = 120;

// A progressive JPEG cut inside the Huffman table of its second scan: the
// header reads, decoding stops (#28) with libjpeg's buffers all in use.
Bytes CutInSecondScanTables(const Bytes& progressive) {
  int scans = 0;
  for (const JpegSegment& s : JpegSegments(progressive)) {
    if (s.Code == 0xDA) ++scans;
    if (scans == 1 && s.Code == 0xC4 && s.Start > 0) {
      return Bytes(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(s.Start + 2));
    }
  }
  ADD_FAILURE() << "no table between the scans";
  return progressive;
}

class LeakLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto pattern = [](int x, int y, JSAMPLE* p) {
      p[0] = static_cast<JSAMPLE>(x * 3), p[1] = static_cast<JSAMPLE>(y * 2), p[2] = static_cast<JSAMPLE>(x ^ y);
    };
    const Bytes progressive = test::MakeJpeg(kWidth, kHeight, {3, JCS_RGB, 90, true, true}, pattern);
    WriteBytes(folder_ / "colour.jpg", test::MakeJpeg(kWidth, kHeight, {}, pattern));
    WriteBytes(folder_ / "progressive.jpg", progressive);
    WriteBytes(folder_ / "grey.jpg", test::MakeJpeg(kWidth, kHeight, {1, JCS_GRAYSCALE}, [](int x, int y, JSAMPLE* p) {
                 *p = static_cast<JSAMPLE>(x + y);
               }));
    WriteBytes(folder_ / "cmyk.jpg", test::MakeJpeg(kWidth, kHeight, {4, JCS_CMYK}, [](int x, int, JSAMPLE* p) {
                 for (int i = 0; i < 4; ++i) p[i] = static_cast<JSAMPLE>(x + i * 50);
               }));
    WriteBytes(folder_ / "pal8.bmp", test::BmpBuilder()
                                         .Info(kWidth, kHeight, 8)
                                         .Ramp(256)
                                         .Pixels(Bytes(static_cast<std::size_t>(kWidth * kHeight), 9))
                                         .Build());
    Bytes rle;
    for (int y = 0; y < kHeight; ++y) rle.insert(rle.end(), {static_cast<std::uint8_t>(kWidth), 3, 0, 0});
    rle.insert(rle.end(), {0, 1});
    WriteBytes(folder_ / "rle.bmp", test::BmpBuilder().Info(kWidth, kHeight, 8, 1).Ramp(256).Pixels(rle).Build());
    WriteBytes(
        folder_ / "mask.bmp",
        test::BmpBuilder().Info(2, 2, 24).Pixels({0, 0, 255, 255, 255, 255, 0, 0, 9, 9, 9, 0, 0, 0, 0, 0}).Build());
    // Files that fail: in the header, in decoding, in reading, mid-import.
    WriteBytes(folder_ / "png.jpg", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    WriteBytes(folder_ / "two.jpg",
               test::MakeJpeg(16, 16, {2, JCS_UNKNOWN}, [](int, int, JSAMPLE* p) { p[0] = p[1] = 9; }));
    WriteBytes(folder_ / "cut.jpg", CutInSecondScanTables(progressive));
    WriteBytes(folder_ / "short.bmp", test::BmpBuilder().Info(kWidth, kHeight, 24).Pixels(Bytes(100, 0)).Build());
    WriteText(folder_ / "bad.txt", "; Color   X   Y\r\nR 1 2\r\nG 3 4\r\nB 5 x\r\n");
    names_ = folder_.Names();
  }

  // One round of every command, each failure caught as the window would.
  void Round() {
    const auto expectMessage = [](const std::function<void()>& action, const char* prefix) {
      const std::string message = MessageOf(action);
      EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    };
    Picture picture;
    for (const char* name : {"colour.jpg", "progressive.jpg", "grey.jpg", "cmyk.jpg", "pal8.bmp", "rle.bmp"}) {
      OpenImageInto(picture, folder_ / name);
      OpenMaskInto(picture, {625, 385}, folder_ / "mask.bmp");
    }
    for (const char* name : {"png.jpg", "two.jpg", "cut.jpg"}) {
      expectMessage([&] { OpenImageInto(picture, folder_ / name); }, "JPEG error #");
    }
    expectMessage([&] { OpenImageInto(picture, folder_ / "short.bmp"); }, "Stream read error");
    expectMessage([&] { OpenMaskInto(picture, {625, 385}, folder_ / "short.bmp"); }, "Stream read error");

    MarkerTable table([] { return 12; }, [] { return ImageExtent{kWidth, kHeight}; });
    for (int i = 0; i < 50; ++i) table.AddMarker(static_cast<MarkerClass>(i % 4), i * 3, i * 2);
    SaveImageFile(folder_ / "out.bmp", picture, table.Markers());
    SaveImageFile(folder_ / "out.jpg", picture, table.Markers());
    SaveMarkerBitmapFile(folder_ / "markers.bmp", {kWidth, kHeight}, table.Markers());
    WriteMarkerTextFile(folder_ / "markers.txt", table);
    ReadMarkerTextFile(folder_ / "markers.txt", table);
    expectMessage([&] { ReadMarkerTextFile(folder_ / "bad.txt", table); }, "Invalid numeric input");

    // Writes that fail: before, while and after compressing, and mid-text.
    const auto failing = [](SafeFile& f) { f.FailWritesAfter(1000, ENOSPC); };
    expectMessage([&] { WriteBmpFile(folder_ / "out.bmp", picture.Peek(), failing); }, "Stream write error");
    expectMessage([&] { WriteJpegFile(folder_ / "out.jpg", picture.Peek(), failing); }, "Stream write error");
    expectMessage([&] { WriteJpegFile(folder_ / "out.jpg", Bitmap(70000, 1, 24)); }, "JPEG error #40");
    expectMessage([&] { SaveImageFile(folder_ / "none/out.bmp", picture, table.Markers()); }, "Cannot create file");
    SafeFile text;
    text.FailWritesAfter(100, ENOSPC);
    expectMessage([&] { WriteMarkerTextFile(folder_ / "markers.txt", table, text); }, "I/O error 28");
  }

  ScratchFolder folder_;
  std::vector<std::string> names_;
};

TEST_F(LeakLoopTest, TwoHundredRoundsHoldNoMoreThanTen) {
  const std::size_t descriptors = OpenDescriptors();
  for (int i = 0; i < 10; ++i) Round();
  const std::size_t after10 = ResidentBytes();
  for (int i = 10; i < 200; ++i) Round();
  const std::size_t after200 = ResidentBytes();
  std::cout << "resident after 10 rounds: " << after10 / 1024 << " KiB, after 200: " << after200 / 1024 << " KiB\n";

  EXPECT_EQ(OpenDescriptors(), descriptors);
  std::vector<std::string> expected = names_;
  for (const char* made : {"markers.bmp", "markers.txt", "out.bmp", "out.jpg"}) expected.push_back(made);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_.Names(), expected);
  if (UnderAddressSanitizer() || UnderValgrind()) return;  // they keep freed memory aside and report leaks themselves
  // A round handles pictures of about 60 KB; keeping one of them per round
  // would add more than 10 MB by the 200th.
  EXPECT_LT(after200, after10 + (std::size_t{2} << 20));
}

}  // namespace
}  // namespace punctara::hostile
