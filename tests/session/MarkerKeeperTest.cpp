// When the keeper writes, what it writes, and how it tells of failures.
#include "session/MarkerKeeper.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>

#include "session/SessionFixtures.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using Clock = MarkerKeeper::Clock;
using std::chrono::milliseconds;

struct Reports {
  std::mutex mutex;
  std::vector<std::string> heard;
  // Returns a copy made under the lock, so a test can look at it while the keeper's callback adds
  // another report.
  std::vector<std::string> Heard() {
    std::lock_guard lock(mutex);
    return heard;
  }
};

// The table's second callback reads `extent` through `this`, so an object of this type must stay
// where it was made: in a copy the callback would still point to the first one.
struct Table {
  ImageExtent extent{100, 100};
  MarkerTable table{[] { return 10; }, [this] { return extent; }};
};

TEST(MarkerKeeper, WritesAtMostOnceASecondAndAtOnceWhenLeaving) {
  test::ScratchFolder folder;
  Table t;
  MarkerKeeper keeper({});
  const std::string file = folder / "a.jpg.markers.txt";
  keeper.SetTarget(file);
  // The keeper is told the time by its caller, so the test moves the clock by adding to `start`
  // and never sleeps.
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(keeper.DueIn(start), std::nullopt);  // nothing changed: nothing to write
  t.table.AddMarker(MarkerClass::G, 5, 6);
  keeper.Changed();
  EXPECT_EQ(keeper.DueIn(start), Clock::duration::zero());
  keeper.WriteDue(t.table, start);
  keeper.Flush();
  EXPECT_EQ(test::ReadText(file), std::string(test::kHeader) + "G 5 6\r\n");
  t.table.AddMarker(MarkerClass::K, 7, 8);
  keeper.Changed();
  // The write at `start` opened a span of 1000 ms. At 300 ms, 700 are left, and a WriteDue within
  // them leaves the change pending.
  EXPECT_EQ(keeper.DueIn(start + milliseconds(300)), milliseconds(700));
  keeper.WriteDue(t.table, start + milliseconds(300));  // too soon: nothing handed over
  keeper.Flush();
  EXPECT_EQ(test::ReadText(file), std::string(test::kHeader) + "G 5 6\r\n");
  // WriteNow ignores the span, since the table is about to hold another picture's markers.
  keeper.WriteNow(t.table);  // leaving the picture
  keeper.Flush();
  EXPECT_EQ(test::ReadText(file), std::string(test::kHeader) + "G 5 6\r\nK 7 8\r\n");
  EXPECT_FALSE(keeper.Dirty());
}

TEST(MarkerKeeper, TellsAFailureOnceKeepsTheMarkersAndTellsWhenWritingWorksAgain) {
  test::ScratchFolder folder;
  Table t;
  Reports reports;
  MarkerKeeper keeper([&](const std::string& failure) {
    std::lock_guard lock(reports.mutex);
    reports.heard.push_back(failure);
  });
  const std::string file = folder / "missing/a.jpg.markers.txt";  // its folder does not exist
  keeper.SetTarget(file);
  // Three writes fail in a row, yet one report is expected: only the change from working to
  // failing is told.
  for (int i = 0; i < 3; ++i) {
    t.table.AddMarker(MarkerClass::R, i, i);
    keeper.Changed();
    keeper.WriteNow(t.table);
    keeper.Flush();
  }
  // Another file written meanwhile does not make the failed one good.
  keeper.WriteState(folder / ".punctara-folder", FolderState{});
  keeper.Flush();
  ASSERT_EQ(reports.Heard().size(), 1u);
  EXPECT_NE(reports.Heard()[0].find("The markers cannot be kept in " + file), std::string::npos);
  EXPECT_TRUE(keeper.Failed());
  // What failed to reach the file is still at hand.
  ASSERT_NE(keeper.Unwritten(file), nullptr);
  // The held markers are those of the latest attempt, all three, not only the one added last.
  EXPECT_EQ(keeper.Unwritten(file)->size(), 3u);
  ASSERT_EQ(::mkdir((folder / "missing").c_str(), 0755), 0);
  keeper.Changed();
  keeper.WriteNow(t.table);
  keeper.Flush();
  // An empty string is the message that writing works again. It comes once, after the first
  // report.
  EXPECT_EQ(reports.Heard(), (std::vector<std::string>{reports.Heard()[0], ""}));
  EXPECT_FALSE(keeper.Failed());
  EXPECT_EQ(keeper.Unwritten(file), nullptr);
}

TEST(MarkerKeeper, WithWritingOffNothingReachesTheDiskButTheMarkersAreHeld) {
  test::ScratchFolder folder;
  Table t;
  MarkerKeeper keeper({});
  // Writing is switched off before any target or change, so both the markers and the state file
  // are held back from the disk.
  keeper.SetWriting(false);
  keeper.SetTarget(folder / "a.jpg.markers.txt");
  t.table.AddMarker(MarkerClass::B, 1, 2);
  keeper.Changed();
  keeper.WriteNow(t.table);
  keeper.WriteState(folder / ".punctara-folder", FolderState{});
  keeper.Flush();
  EXPECT_TRUE(folder.Names().empty());
  ASSERT_NE(keeper.Unwritten(folder / "a.jpg.markers.txt"), nullptr);
}

}  // namespace
}  // namespace punctara
