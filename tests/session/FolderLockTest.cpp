// One session per folder writes; a killed one leaves the folder free.
#include "session/FolderLock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestFiles.h"

namespace punctara {
namespace {

TEST(FolderLock, ASecondSessionFindsTheLockHeldUntilTheFirstEnds) {
  test::ScratchFolder folder;
  const std::string file = folder / ".punctara-folder.lock";
  // A pointer, so that reset() can end the first session while the test goes on.
  auto first = std::make_unique<FolderLock>(file);
  ASSERT_TRUE(first->Held());
  {
    const FolderLock second(file);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(second.HeldElsewhere());
  }
  first.reset();
  EXPECT_TRUE(FolderLock(file).Held());
}

TEST(FolderLock, AKilledProcessReleasesTheLock) {
  test::ScratchFolder folder;
  const std::string file = folder / ".punctara-folder.lock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const FolderLock lock(file);
    // A check that fails in the child would not reach the parent's result, so the outcome travels
    // through the pipe as one byte.
    const char held = lock.Held() ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  char held = 0;
  // Blocks until the child has tried for the lock, so the next check cannot run too early.
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  EXPECT_TRUE(FolderLock(file).HeldElsewhere());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // waitpid has reaped the child by now; asked sooner, the lock might still be held.
  EXPECT_TRUE(FolderLock(file).Held());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(FolderLock, ALinkInTheLockFilesPlaceIsNotFollowed) {
  test::ScratchFolder folder;
  const std::string file = folder / ".punctara-folder.lock";
  // The target does not exist, so creating a file through the link would add a second name to the
  // folder.
  ASSERT_EQ(::symlink((folder / "target").c_str(), file.c_str()), 0);
  const FolderLock lock(file);
  EXPECT_FALSE(lock.Held());
  // Both answers are false: a refused lock file is not mistaken for another session's lock.
  EXPECT_FALSE(lock.HeldElsewhere());
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{".punctara-folder.lock"}));  // nothing made through it
}

}  // namespace
}  // namespace punctara
