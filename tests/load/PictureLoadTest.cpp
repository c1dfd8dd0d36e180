// The background open: rows the reader sees are final or a first pass, the
// finished picture is the one the ordinary open gives, and cancels and late
// failures end it cleanly. Run under ThreadSanitizer with the threads label.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/BackgroundWork.h"
#include "common/Error.h"
#include "common/FileDescriptor.h"
#include "common/FileIo.h"
#include "image/JpegReader.h"
#include "image/PictureFeed.h"
#include "image/PictureLoad.h"
#include "image/PngReader.h"
#include "support/JpegFixture.h"
#include "support/PngTiffFixtures.h"

namespace punctara {
namespace {

namespace fs = std::filesystem;

class PictureLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("punctara-load-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path folder_;
  BackgroundWork work_{2};
};

void Texture(int x, int y, JSAMPLE* out) {
  out[0] = static_cast<JSAMPLE>((x * 3 + y * 5) & 0xFF);
  out[1] = static_cast<JSAMPLE>((x ^ y) & 0xFF);
  out[2] = static_cast<JSAMPLE>((y * 2) & 0xFF);
}

bool SameRows(const Bitmap& a, const Bitmap& b, std::int32_t rows) {
  const std::size_t used = static_cast<std::size_t>(a.Width()) * 3;
  for (std::int32_t y = 0; y < rows; ++y)
    if (std::memcmp(a.Row(y), b.Row(y), used) != 0) return false;
  return true;
}

double MeanDifference(const Bitmap& a, const Bitmap& b, std::int32_t rows) {
  double sum = 0;
  const std::size_t used = static_cast<std::size_t>(a.Width()) * 3;
  for (std::int32_t y = 0; y < rows; ++y)
    for (std::size_t i = 0; i < used; ++i) sum += std::abs(int{a.Row(y)[i]} - int{b.Row(y)[i]});
  return sum / (static_cast<double>(used) * rows);
}

// The window's side: while the picture arrives, it reads every row shown and
// keeps what it read; rows of a sequential file never change once shown.
TEST_F(PictureLoadTest, RowsShownHoldTheirFinalPixelsAndTheFinishedPictureIsTheOrdinaryOne) {
  const test::JpegBytes whole = test::MakeJpeg(96, 2048, {}, Texture);
  // Cut short: libjpeg fills in the rest as the ordinary open does.
  const test::JpegBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3));
  // Of several scans: its early rows are written over, so they are read
  // under the feed's lock, as the view reads them.
  test::JpegSettings scans;
  scans.progressive = true;
  const test::JpegBytes progressive = test::MakeJpeg(96, 2048, scans, Texture);
  const struct {
    const char* name;
    const test::JpegBytes& bytes;
    bool final;  // rows shown are final ones
  } cases[] = {{"whole", whole, true}, {"cut short", cut, true}, {"progressive", progressive, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("rows.jpg", c.bytes);
    const Bitmap expected = DecodeJpeg(c.bytes);

    auto load = PictureLoad::Start(work_, path, {}, PictureLoad::Options{WorkPriority::Now, 64});
    ASSERT_TRUE(load->Feed().IsLaid() || load->Finished());
    std::int32_t checked = 0;
    std::uint64_t sum = 0;
    while (!load->Finished()) {
      const std::lock_guard lock(load->Feed().RewriteLock());
      const Bitmap shown = load->Feed().ShownRows();
      if (c.final && shown.Height() > checked) {
        ASSERT_TRUE(SameRows(shown, expected, shown.Height())) << "rows up to " << shown.Height();
        checked = shown.Height();
      }
      for (std::int32_t y = 0; y < shown.Height(); y += 7) sum += shown.Row(y)[y % 96];
    }
    const Picture picture = load->Take();
    ASSERT_EQ(picture.Peek().Height(), expected.Height());
    EXPECT_TRUE(SameRows(picture.Peek(), expected, expected.Height()));
    (void)sum;
  }
}

// A feed that keeps a copy of the rows shown the first time they cover
// `wanted` rows, taken on the decoder's thread, before any later pass.
struct FirstPassCopy {
  std::int32_t wanted;
  PictureFeed* feed = nullptr;
  Bitmap first;
  void Arrived() {
    if (!first.IsEmpty() || feed == nullptr || feed->RowsShown() < wanted) return;
    Bitmap rows = feed->ShownRows().TopRows(wanted);
    first = Bitmap(rows.Width(), rows.Height(), 24);
    for (std::int32_t y = 0; y < rows.Height(); ++y)
      std::memcpy(first.MutableRow(y), rows.Row(y), static_cast<std::size_t>(rows.Width()) * 3);
  }
};

TEST_F(PictureLoadTest, EarlyPassesShowFirstAndTheFinalPixelsAreTheOrdinaryOnes) {
  constexpr int kWidth = 120, kHeight = 256, kWanted = 64;
  test::PngPicture png;
  png.Width = kWidth;
  png.Height = kHeight;
  png.Interlaced = true;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      JSAMPLE s[3];
      Texture(x / 4, y / 4, s);
      png.Samples.insert(png.Samples.end(), {s[0], s[1], s[2]});
    }
  test::JpegSettings progressive;
  progressive.progressive = true;
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Bitmap (*decode)(std::span<const std::uint8_t>, ProgressSink*, PictureFeed*);
  } cases[] = {
      {"progressive JPEG",
       test::MakeJpeg(kWidth, kHeight, progressive, [](int x, int y, JSAMPLE* out) { Texture(x / 4, y / 4, out); }),
       &DecodeJpeg},
      {"interlaced PNG", test::EncodePng(png),
       [](std::span<const std::uint8_t> bytes, ProgressSink* progress, PictureFeed* feed) {
         return DecodePng(bytes, progress, nullptr, feed);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap ordinary = c.decode(c.bytes, nullptr, nullptr);
    FirstPassCopy copy{kWanted, nullptr, {}};
    PictureFeed feed([&copy] { copy.Arrived(); }, kWanted);
    copy.feed = &feed;
    const Bitmap fed = c.decode(c.bytes, nullptr, &feed);
    EXPECT_TRUE(SameRows(fed, ordinary, kHeight));
    ASSERT_FALSE(copy.first.IsEmpty());
    // The first pass is a coarse version of the picture: near it, not it.
    EXPECT_FALSE(SameRows(copy.first, ordinary, kWanted));
    EXPECT_LT(MeanDifference(copy.first, ordinary, kWanted), 40.0);
  }
}

TEST_F(PictureLoadTest, ACancelledLoadEndsSilentlyAndAFailureAfterTheFirstRowsComesWithItsMessage) {
  const std::string big = Write("big.jpg", test::MakeJpeg(1024, 4096, {}, Texture));
  auto cancelled = PictureLoad::Start(work_, big);
  cancelled->Cancel();
  EXPECT_THROW((void)cancelled->Take(), SilentAbort);

  test::PngPicture png;
  png.Width = 256;
  png.Height = 512;
  for (std::uint32_t i = 0; i < 256 * 512 * 3; ++i)
    png.Samples.push_back(static_cast<std::uint16_t>((i * 7919u) & 0xFF));
  std::vector<std::uint8_t> cut = test::EncodePng(png);
  cut.resize(cut.size() / 2);
  // The size is known before the cut is reached; the failure comes from the
  // start when it is found while the start waits, else from the end.
  std::string message;
  try {
    auto failing = PictureLoad::Start(work_, Write("cut.png", cut));
    EXPECT_TRUE(failing->Feed().IsLaid());
    (void)failing->Take();
  } catch (const Error& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "PNG image is cut short");
}

TEST_F(PictureLoadTest, AnOverviewIsThePictureReducedThroughTheDct) {
  constexpr int kWidth = 403, kHeight = 322;  // sides that do not divide
  const auto blocks = [](int x, int y, JSAMPLE* out) { Texture(x / 16, y / 16, out); };
  test::JpegSettings scans;
  scans.progressive = true;
  const Bitmap full = DecodeJpeg(test::MakeJpeg(kWidth, kHeight, {}, blocks));
  const std::string sequential = Write("overview.jpg", test::MakeJpeg(kWidth, kHeight, {}, blocks));
  // Of several scans: put out from its first.
  const std::string progressive = Write("overview-p.jpg", test::MakeJpeg(kWidth, kHeight, scans, blocks));
  const std::pair<std::string, int> cases[] = {{sequential, 2}, {sequential, 4}, {sequential, 8}, {progressive, 8}};
  for (const auto& [path, d] : cases) {
    SCOPED_TRACE(path + " at 1/" + std::to_string(d));
    std::uint64_t size = 0;
    const FileDescriptor file(OpenWholeFile(path, size));
    const Bitmap overview = DecodeJpegOverview(file.Fd(), d);
    ASSERT_EQ(overview.Width(), (kWidth + d - 1) / d);
    ASSERT_EQ(overview.Height(), (kHeight + d - 1) / d);
    // Each overview pixel is near the picture's pixels it stands for.
    double sum = 0;
    int count = 0;
    for (int y = 0; y + 1 < overview.Height(); ++y)
      for (int x = 0; x + 1 < overview.Width(); ++x, ++count)
        sum += std::abs(int{GreenOf(overview.PixelColour(x, y))} -
                        int{GreenOf(full.PixelColour(x * d + d / 2, y * d + d / 2))});
    EXPECT_LT(sum / count, 24.0);
  }
  std::uint64_t size = 0;
  const FileDescriptor file(OpenWholeFile(sequential, size));
  EXPECT_THROW((void)DecodeJpegOverview(file.Fd(), 8, [] { return true; }), SilentAbort);
  const std::string grey = Write("grey.jpg", test::MakeJpeg(64, 64, {1, JCS_GRAYSCALE}, [](int x, int, JSAMPLE* out) {
                                   out[0] = static_cast<JSAMPLE>(x * 4);
                                 }));
  const FileDescriptor greyFile(OpenWholeFile(grey, size));
  EXPECT_TRUE(DecodeJpegOverview(greyFile.Fd(), 2).IsEmpty());
}

TEST_F(PictureLoadTest, FailuresBeforeTheSizeIsKnownAreThrownByTheStart) {
  EXPECT_THROW(PictureLoad::Start(work_, (folder_ / "missing.jpg").string()), Error);
  EXPECT_THROW(
      PictureLoad::Start(work_, Write("png.jpg", test::EncodePng({1, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3}}))),
      Error);
  // An empty JPEG fails in decoding, after the picture was asked for its
  // bitmap: the picture the open was for becomes a 0 x 0 one, as it would.
  Picture target;
  EXPECT_THROW(PictureLoad::Start(work_, Write("empty.jpg", {}), {}, {}, nullptr, &target), Error);
  EXPECT_FALSE(target.IsEmpty());
  Picture untouched;
  EXPECT_THROW(PictureLoad::Start(work_, (folder_ / "missing.png").string(), {}, {}, nullptr, &untouched), Error);
  EXPECT_TRUE(untouched.IsEmpty());
  // A format that arrives whole is finished when the start returns.
  auto whole = PictureLoad::Start(work_, Write("empty.bmp", {}));
  EXPECT_TRUE(whole->Finished());
}

}  // namespace
}  // namespace punctara
