// The reduced copies made by background jobs: the same pixels as those made
// in place, from the picture as it was when the work started, and never
// handed over once cancelled, superseded or for a picture no longer shown.
#include "image/BackgroundCopies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <vector>

#include "image/ZoomedView.h"
#include "support/PatternPicture.h"

namespace punctara {
namespace {

// What the maker hands over, kept for the test's thread.
struct Received {
  std::mutex Mutex;
  std::vector<std::pair<std::shared_ptr<const ReducedCopies>, std::uint64_t>> Copies;
  BackgroundCopies::Arrived Receiver() {
    return [this](std::shared_ptr<const ReducedCopies> copies, std::uint64_t tag) {
      std::lock_guard lock(Mutex);
      Copies.emplace_back(std::move(copies), tag);
    };
  }
};

// Holds the scheduler's only worker until released, so work posted meanwhile
// waits in the queue.
struct Blocker {
  std::promise<void> release;
  explicit Blocker(BackgroundWork& work) {
    std::promise<void> started;
    work.Post(WorkPriority::Now, [gate = release.get_future().share(), &started](const WorkTicket&) {
      started.set_value();
      gate.wait();
    });
    started.get_future().wait();
  }
  void Release() { release.set_value(); }
};

void ExpectSameCopies(const ReducedCopies& got, const ReducedCopies& expected) {
  ASSERT_EQ(got.FinestLevel(), expected.FinestLevel());
  ASSERT_EQ(got.CoarsestLevel(), expected.CoarsestLevel());
  for (int k = got.FinestLevel(); k >= 1 && k <= got.CoarsestLevel(); ++k) {
    const ReducedCopies::Level &a = got.At(k), &b = expected.At(k);
    ASSERT_EQ(a.Width, b.Width);
    ASSERT_EQ(a.Height, b.Height);
    int mismatches = 0;
    for (std::int32_t y = 0; y < a.Height; ++y)
      for (std::int32_t x = 0; x < a.Width; ++x) mismatches += a.Row(y)[x] != b.Row(y)[x];
    EXPECT_EQ(mismatches, 0) << "level " << k;
  }
}

TEST(BackgroundCopies, EqualTheCopiesMadeInPlaceForOddAndEvenSizesInAnyNumberOfBands) {
  struct Case {
    std::int32_t width, height;
    int bits, bands;
    bool withoutLevel1;
  };
  BackgroundWork work(3);
  for (const Case& c : {Case{601, 599, 24, 1, false}, Case{601, 599, 24, 4, false}, Case{600, 640, 32, 3, false},
                        Case{777, 1031, 24, 3, true}, Case{1, 300, 24, 2, false}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.bits << " bits, " << c.bands
                                    << " bands" << (c.withoutLevel1 ? ", from level 2" : ""));
    const Bitmap picture = test::PatternPicture(c.width, c.height, c.bits);
    const std::size_t budget =
        c.withoutLevel1 ? ReducedCopies::Make(picture)->Bytes() - 1 : ReducedCopies::kBudgetBytes;
    const auto inPlace = ReducedCopies::Make(picture, nullptr, budget);
    Received received;
    BackgroundCopies maker(work, received.Receiver());
    maker.Start(picture, 7, c.bands, budget);
    work.WaitIdle();
    std::lock_guard lock(received.Mutex);
    ASSERT_EQ(received.Copies.size(), 1u);
    EXPECT_EQ(received.Copies[0].second, 7u);
    ASSERT_NE(received.Copies[0].first, nullptr);
    if (c.withoutLevel1) {
      EXPECT_EQ(received.Copies[0].first->FinestLevel(), 2);
    }
    ExpectSameCopies(*received.Copies[0].first, *inPlace);
  }
}

// The work reads the pixels as they were when it started: a write to the
// picture meanwhile leaves them to the work and changes only the picture.
TEST(BackgroundCopies, AreMadeFromThePixelsAsTheyWereWhenStarted) {
  BackgroundWork work(1);
  Bitmap picture = test::PatternPicture(300, 200);
  const auto before = ReducedCopies::Make(picture);
  Received received;
  BackgroundCopies maker(work, received.Receiver());
  Blocker blocker(work);
  maker.Start(picture, 1);
  for (std::int32_t y = 0; y < picture.Height(); ++y) std::fill_n(picture.MutableRow(y), 6, std::uint8_t{0xFF});
  blocker.Release();
  work.WaitIdle();
  std::lock_guard lock(received.Mutex);
  ASSERT_EQ(received.Copies.size(), 1u);
  ExpectSameCopies(*received.Copies[0].first, *before);
  EXPECT_NE(ReducedCopies::Make(picture)->At(1).Row(0)[0], before->At(1).Row(0)[0]);
}

// Cancelled, started again or destroyed before the work ran, the maker hands
// over only the copies of its last start.
TEST(BackgroundCopies, HandOverOnlyTheLastStartAndNothingOnceCancelledOrGone) {
  BackgroundWork work(1);
  const Bitmap first = test::PatternPicture(200, 300), second = test::PatternPicture(150, 100);
  Received received;
  {
    BackgroundCopies maker(work, received.Receiver());
    Blocker blocker(work);
    maker.Start(first, 1, 2);
    maker.Start(second, 2, 2);
    blocker.Release();
    work.WaitIdle();
    Blocker again(work);
    maker.Start(first, 3);
    maker.Cancel();
    again.Release();
    work.WaitIdle();
    Blocker last(work);
    maker.Start(first, 4);
    last.Release();
    // The maker goes while its work may run.
  }
  work.WaitIdle();
  std::lock_guard lock(received.Mutex);
  ASSERT_GE(received.Copies.size(), 1u);
  EXPECT_EQ(received.Copies[0].second, 2u);
  EXPECT_EQ(received.Copies[0].first->At(1).Width, 75);
  // The work of the maker that went was either handed over before it went or not at all.
  ASSERT_LE(received.Copies.size(), 2u);
  if (received.Copies.size() == 2) {
    EXPECT_EQ(received.Copies[1].second, 4u);
  }
}

// The view refuses copies made for a content it no longer shows, and filters
// the picture itself until copies for the present one arrive.
TEST(BackgroundCopies, TheViewTakesOnlyCopiesOfThePresentContent) {
  BackgroundWork work(2);
  const Bitmap old = test::PatternPicture(320, 240), present = Bitmap::Filled(320, 240, 24, 0x204060);
  ZoomedView view;
  view.PictureChanged();
  const std::uint64_t oldGeneration = view.Generation();
  Received received;
  BackgroundCopies maker(work, received.Receiver());
  maker.Start(old, oldGeneration);
  work.WaitIdle();
  view.PictureChanged();  // a mask laid, another picture opened
  {
    std::lock_guard lock(received.Mutex);
    ASSERT_EQ(received.Copies.size(), 1u);
    EXPECT_FALSE(view.TakeCopies(received.Copies[0].first, received.Copies[0].second));
  }
  EXPECT_FALSE(view.Prepared());
  // Meanwhile the reduced view shows the present picture, filtered from its pixels.
  std::vector<std::uint32_t> pixels(64 * 48);
  const RasterTarget frame{reinterpret_cast<std::uint8_t*>(pixels.data()), 64 * 4, 64, 48, 4};
  MarkerRaster raster;
  view.Render(frame, present, {}, Zoom(1, 8), 0, 0, 0xFFFFFF, raster);
  EXPECT_EQ(pixels[0], ScreenPixelOf(0x204060));
  maker.Start(present, view.Generation());
  work.WaitIdle();
  std::lock_guard lock(received.Mutex);
  ASSERT_EQ(received.Copies.size(), 2u);
  EXPECT_TRUE(view.TakeCopies(received.Copies[1].first, received.Copies[1].second));
  EXPECT_TRUE(view.Prepared());
}

}  // namespace
}  // namespace punctara
