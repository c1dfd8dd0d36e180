// The next picture decoded ahead: handed over whole, or not at all.
#include "session/PictureAhead.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "session/SessionFixtures.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

TEST(PictureAhead, HandsOverThePictureFetchedAndNothingElse) {
  test::ScratchFolder folder;
  test::MakePicture(folder / "a.bmp", 12, 7);
  test::WriteText(folder / "broken.png", "not a png");
  BackgroundWork work(2);
  PictureAhead ahead(work);
  ahead.Prefetch(folder / "a.bmp");
  work.WaitIdle();
  EXPECT_EQ(ahead.Take(folder / "b.bmp"), std::nullopt);  // another picture: none
  ahead.Prefetch(folder / "a.bmp");
  const std::optional<Picture> picture = ahead.Take(folder / "a.bmp");
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->Peek().Width(), 12);
  EXPECT_EQ(picture->Peek().Height(), 7);
  EXPECT_EQ(ahead.Take(folder / "a.bmp"), std::nullopt);  // handed over once
  ahead.Prefetch(folder / "broken.png");
  EXPECT_EQ(ahead.Take(folder / "broken.png"), std::nullopt);  // the caller opens it and shows why
}

TEST(PictureAhead, ADecodeThatHasNotBegunIsNotWaitedFor) {
  test::ScratchFolder folder;
  test::MakePicture(folder / "a.bmp");
  BackgroundWork work(1);
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  // The one worker is busy, so the decode waits in the queue.
  work.Post(WorkPriority::Now, [&](const WorkTicket&) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return release; });
  });
  PictureAhead ahead(work);
  ahead.Prefetch(folder / "a.bmp");
  EXPECT_EQ(ahead.Take(folder / "a.bmp"), std::nullopt);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  work.WaitIdle();
}

}  // namespace
}  // namespace punctara
