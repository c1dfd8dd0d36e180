// Tests of when the keeper writes the markers for recovery.
#include "recovery/RecoveryKeeper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace punctara {
namespace {

using namespace std::chrono_literals;
using Clock = RecoveryKeeper::Clock;

struct Fixture {
  test::ScratchFolder scratch;
  std::atomic<int> failures{0};
  std::int64_t wallTime = 1700000000;
  MarkerTable table{[] { return 20; }, [] { return ImageExtent{400, 300}; }};
  RecoveryKeeper keeper{scratch / "punctara", [this](const std::string&) { ++failures; }, [this] { return wallTime; }};
  Clock::time_point t0 = Clock::now();

  void Place(MarkerClass cls, int x, int y) {
    table.AddMarker(cls, x, y);
    keeper.Changed();
  }
  std::vector<KeptSet> Kept() {
    keeper.Flush();
    return keeper.Store().List();
  }
};

TEST(RecoveryKeeper, WritesAtMostOnceASecondAfterChanges) {
  Fixture f;
  EXPECT_FALSE(f.keeper.DueIn(f.t0).has_value());
  f.Place(MarkerClass::R, 10, 10);
  EXPECT_EQ(f.keeper.DueIn(f.t0), Clock::duration::zero());
  f.keeper.WriteDue(f.table, f.t0);
  EXPECT_FALSE(f.keeper.DueIn(f.t0 + 10ms).has_value());
  f.Place(MarkerClass::G, 20, 20);
  EXPECT_EQ(f.keeper.DueIn(f.t0 + 300ms), Clock::duration(700ms));
  EXPECT_EQ(f.keeper.DueIn(f.t0 + 1500ms), Clock::duration::zero());
  f.keeper.WriteDue(f.table, f.t0 + 1500ms);

  const std::vector<KeptSet> kept = f.Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Counts, (std::array<std::uint16_t, 4>{1, 1, 0, 0}));
  EXPECT_EQ(test::ReadText(f.keeper.Store().PathOf(kept[0])), "; Color   X   Y\r\nR 10 10\r\nG 20 20\r\n");
}

TEST(RecoveryKeeper, KeepsBeforeADiscardAndBeginsANewSetAfterIt) {
  Fixture f;
  f.keeper.SetImage("/pics/one.jpg");
  f.Place(MarkerClass::R, 10, 10);
  f.keeper.WriteDue(f.table, f.t0);
  f.Place(MarkerClass::B, 30, 30);
  // Within the second: no debounced write yet, but a discard writes at once.
  f.keeper.KeepBeforeDiscard(f.table);
  std::vector<KeptSet> kept = f.keeper.Store().List();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Counts, (std::array<std::uint16_t, 4>{1, 0, 1, 0}));

  // The emptied table is not written; the set keeps its markers.
  f.table.ClearMarkers();
  f.keeper.Changed();
  f.keeper.WriteDue(f.table, f.t0 + 2s);
  EXPECT_EQ(f.Kept().size(), 1u);

  // The same markers back (an undone Clear all) continue that set...
  f.table.AddMarker(MarkerClass::R, 10, 10);
  f.table.AddMarker(MarkerClass::B, 30, 30);
  f.keeper.Changed();
  f.keeper.WriteDue(f.table, f.t0 + 4s);
  EXPECT_EQ(f.Kept().size(), 1u);
  f.Place(MarkerClass::K, 1, 1);
  f.keeper.WriteDue(f.table, f.t0 + 6s);
  kept = f.Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Counts[3], 1);

  // ...while new markers after a discard make a set of their own.
  f.keeper.KeepBeforeDiscard(f.table);
  f.table.ClearMarkers();
  f.keeper.SetImage("/pics/two.jpg");
  f.wallTime += 60;
  f.Place(MarkerClass::G, 5, 5);
  f.keeper.WriteDue(f.table, f.t0 + 8s);
  kept = f.Kept();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].Image, "/pics/two.jpg");
  EXPECT_EQ(kept[1].Image, "/pics/one.jpg");
  EXPECT_NE(kept[0].File, kept[1].File);
}

TEST(RecoveryKeeper, AStoreThatCannotBeWrittenIsToldOnceAndItsRecoveryToo) {
  test::ScratchFolder scratch;
  test::WriteText(scratch / "file", "");
  std::vector<std::string> told;
  MarkerTable table{[] { return 20; }, [] { return ImageExtent{400, 300}; }};
  {
    RecoveryKeeper keeper(scratch / "file/punctara", [&told](const std::string& what) { told.push_back(what); });
    const auto write = [&](int i) {
      table.AddMarker(MarkerClass::R, i, i);
      keeper.Changed();
      keeper.WriteDue(table, Clock::now() + std::chrono::seconds(2 * i));
      keeper.Flush();
    };
    for (int i = 0; i < 3; ++i) write(i);
    keeper.KeepBeforeDiscard(table);
    EXPECT_TRUE(keeper.Failed());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("file/punctara"), std::string::npos) << told[0];
    EXPECT_EQ(table.Count(), 3);

    // The way is free again: the next write says so, once.
    std::remove((scratch / "file").c_str());
    write(3);
    write(4);
    EXPECT_FALSE(keeper.Failed());
  }
  EXPECT_EQ(told, (std::vector<std::string>{told[0], ""}));
}

TEST(RecoveryKeeper, ASetWrittenWithTheClockSetBackIsTheNewest) {
  Fixture f;
  {
    // Fifty sets of "today" in the store; this run's clock says a year ago.
    RecoveryStore other(f.keeper.Store().Folder());
    for (int i = 0; i < 50; ++i)
      ASSERT_EQ(other.Write({"markers-" + std::to_string(i) + ".txt", f.wallTime, {1, 0, 0, 0}, "x"}, {}), "");
  }
  f.wallTime -= 365 * 24 * 60 * 60;
  f.Place(MarkerClass::B, 7, 8);
  f.Place(MarkerClass::B, 9, 10);
  f.keeper.WriteDue(f.table, f.t0);
  // Nothing more happens to the set: a kill now keeps the count.
  const std::vector<KeptSet> kept = f.Kept();
  ASSERT_EQ(kept.size(), 50u);
  EXPECT_EQ(kept.front().Counts, (std::array<std::uint16_t, 4>{0, 0, 2, 0}));
  EXPECT_EQ(test::ReadText(f.keeper.Store().PathOf(kept.front())), "; Color   X   Y\r\nB 7 8\r\nB 9 10\r\n");
}

}  // namespace
}  // namespace punctara
