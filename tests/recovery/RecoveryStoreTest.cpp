// Tests of the recovery store's folder, files and pruning.
#include "recovery/RecoveryStore.h"

#include <gtest/gtest.h>

#include "common/SafeFile.h"
#include "support/TestFiles.h"
#include "textio/MarkerTextFile.h"

namespace punctara {
namespace {

std::vector<Marker> SomeMarkers(int count) {
  std::vector<Marker> markers;
  for (int i = 0; i < count; ++i)
    markers.push_back(PlacedMarker(static_cast<MarkerClass>(i % 4), i * 7 - 3, 1000 - i, 20, {4000, 3000}));
  return markers;
}

TEST(RecoveryFolder, FollowsXdgStateHomeOrFallsBackToTheHome) {
  EXPECT_EQ(RecoveryFolderFor("/s", "/home/u"), "/s/punctara");
  EXPECT_EQ(RecoveryFolderFor(nullptr, "/home/u"), "/home/u/.local/state/punctara");
  EXPECT_EQ(RecoveryFolderFor("", "/home/u"), "/home/u/.local/state/punctara");
  EXPECT_EQ(RecoveryFolderFor("relative/state", "/home/u"), "/home/u/.local/state/punctara");
  EXPECT_EQ(RecoveryFolderFor(nullptr, nullptr), "");
}

TEST(RecoveryStore, ASetIsTheMarkerFileExportWritesAndTheIndexNamesIt) {
  test::ScratchFolder scratch;
  // The folder and its parents are made on the first write.
  RecoveryStore store(scratch / "state/punctara");
  const std::vector<Marker> markers = SomeMarkers(9);
  const KeptSet set{"markers-1.txt", 1700000000, {3, 2, 2, 2}, "/pics/a b.jpg"};
  ASSERT_EQ(store.Write(set, markers), "");

  MarkerTable table{[] { return 20; }, [] { return ImageExtent{4000, 3000}; }};
  for (const Marker& m : markers) table.ReplaceMarkers(table.Count() + 1, 0, std::span(&m, 1));
  WriteMarkerTextFile(scratch / "exported.txt", table);
  EXPECT_EQ(test::ReadBytes(store.PathOf(set)), test::ReadBytes(scratch / "exported.txt"));

  // A newer state of the same set replaces it; the index keeps one entry.
  KeptSet newer = set;
  newer.Time += 5;
  newer.Counts = {1, 0, 0, 0};
  ASSERT_EQ(store.Write(newer, std::span(markers).first(1)), "");
  const std::vector<KeptSet> listed = store.List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Counts, newer.Counts);
  EXPECT_EQ(listed[0].Image, "/pics/a b.jpg");
  EXPECT_EQ(test::ReadText(store.PathOf(set)), "; Color   X   Y\r\nR 0 1000\r\n");
  // Nothing but the set, the index and its lock are left in the folder.
  EXPECT_EQ(test::EntryNames(store.Folder()), (std::vector<std::string>{"index", "index.lock", "markers-1.txt"}));
}

TEST(RecoveryStore, KeepsTheNewestFiftySetsAndDeletesTheFilesOfTheOthers) {
  test::ScratchFolder scratch;
  RecoveryStore store(scratch.Path());
  const std::vector<Marker> markers = SomeMarkers(2);
  for (int i = 0; i < 53; ++i)
    ASSERT_EQ(store.Write({"set" + std::to_string(100 + i) + ".txt", 1700000000 + i, {1, 1, 0, 0}, "x"}, markers), "");
  const std::vector<KeptSet> listed = store.List();
  ASSERT_EQ(listed.size(), 50u);
  EXPECT_EQ(listed.front().File, "set152.txt");
  EXPECT_EQ(listed.back().File, "set103.txt");
  EXPECT_EQ(scratch.Names().size(), 52u);  // 50 sets, the index, the lock

  // A set whose file has gone is not offered.
  std::remove((scratch / "set152.txt").c_str());
  EXPECT_EQ(store.List().front().File, "set151.txt");
}

TEST(RecoveryStore, AFolderThatCannotBeMadeIsReportedNotThrown) {
  test::ScratchFolder scratch;
  test::WriteText(scratch / "file", "not a folder");
  RecoveryStore store(scratch / "file/punctara");
  const std::string failure = store.Write({"a.txt", 1, {1, 0, 0, 0}, ""}, SomeMarkers(1));
  EXPECT_NE(failure.find("file/punctara"), std::string::npos) << failure;
  EXPECT_TRUE(store.List().empty());
  EXPECT_NE(RecoveryStore("").Write({"a.txt", 1, {}, ""}, SomeMarkers(1)), "");
}

}  // namespace
}  // namespace punctara
