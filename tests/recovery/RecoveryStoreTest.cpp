// Tests of the recovery store's folder, files and pruning.
#include "recovery/RecoveryStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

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
  auto store = std::make_unique<RecoveryStore>(scratch / "state/punctara");
  const std::vector<Marker> markers = SomeMarkers(9);
  const KeptSet set{"markers-1.txt", 1700000000, {3, 2, 2, 2}, "/pics/a b.jpg"};
  ASSERT_EQ(store->Write(set, markers), "");

  MarkerTable table{[] { return 20; }, [] { return ImageExtent{4000, 3000}; }};
  for (const Marker& m : markers) table.ReplaceMarkers(table.Count() + 1, 0, std::span(&m, 1));
  WriteMarkerTextFile(scratch / "exported.txt", table);
  EXPECT_EQ(test::ReadBytes(store->PathOf(set)), test::ReadBytes(scratch / "exported.txt"));

  // A newer state of the same set replaces it; the index keeps one entry.
  KeptSet newer = set;
  newer.Time += 5;
  newer.Counts = {1, 0, 0, 0};
  ASSERT_EQ(store->Write(newer, std::span(markers).first(1)), "");
  const std::vector<KeptSet> listed = store->List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Counts, newer.Counts);
  EXPECT_EQ(listed[0].Image, "/pics/a b.jpg");
  EXPECT_EQ(test::ReadText(store->PathOf(set)), "; Color   X   Y\r\nR 0 1000\r\n");
  // Nothing but the set, the index and their locks are left in the folder;
  // the set's lock goes with the store that held it.
  EXPECT_EQ(test::EntryNames(store->Folder()),
            (std::vector<std::string>{"index", "index.lock", "markers-1.txt", "markers-1.txt.lock"}));
  const std::string folder = store->Folder();
  store.reset();
  EXPECT_EQ(test::EntryNames(folder), (std::vector<std::string>{"index", "index.lock", "markers-1.txt"}));
}

std::string SetName(int i) { return "markers-" + std::to_string(i) + ".txt"; }

TEST(RecoveryStore, KeepsTheNewestFiftySetsAndDeletesTheFilesOfTheOthers) {
  test::ScratchFolder scratch;
  const std::vector<Marker> markers = SomeMarkers(2);
  {
    RecoveryStore store(scratch.Path());
    for (int i = 0; i < 53; ++i)
      ASSERT_EQ(store.Write({SetName(100 + i), 1700000000 + i, {1, 1, 0, 0}, "x"}, markers), "");
  }
  RecoveryStore store(scratch.Path());
  const std::vector<KeptSet> listed = store.List();
  ASSERT_EQ(listed.size(), 50u);
  EXPECT_EQ(listed.front().File, SetName(152));
  EXPECT_EQ(listed.back().File, SetName(103));
  EXPECT_EQ(scratch.Names().size(), 52u);  // 50 sets, the index, its lock

  // A set whose file has gone is not offered.
  std::remove((scratch / SetName(152)).c_str());
  EXPECT_EQ(store.List().front().File, SetName(151));
}

TEST(RecoveryStore, AFolderThatCannotBeMadeIsReportedNotThrown) {
  test::ScratchFolder scratch;
  test::WriteText(scratch / "file", "not a folder");
  RecoveryStore store(scratch / "file/punctara");
  const std::string failure = store.Write({"markers-1.txt", 1, {1, 0, 0, 0}, ""}, SomeMarkers(1));
  EXPECT_NE(failure.find("file/punctara"), std::string::npos) << failure;
  EXPECT_TRUE(store.List().empty());
  EXPECT_NE(RecoveryStore("").Write({"markers-1.txt", 1, {}, ""}, SomeMarkers(1)), "");
}

// Runs `work` on a thread of its own and returns once it has ended. A store
// that waits on a FIFO or on another program's lock would never end: that
// fails the run at once instead of hanging it.
void MustEnd(const char* what, std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  }).detach();
  if (ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return;
  std::fprintf(stderr, "%s: the recovery store did not come back\n", what);
  std::_Exit(1);
}

// What another program or a damaged disk may have left in the store.
TEST(RecoveryStore, AStoreInDisorderNeitherLosesTheNewSetNorHarmsWhatLiesOutside) {
  constexpr std::int64_t kToday = 1700000000;
  constexpr std::int64_t kYear = 365 * 24 * 60 * 60;
  const std::vector<Marker> markers = SomeMarkers(3);
  const KeptSet fresh{"markers-999.txt", kToday, {1, 1, 1, 0}, "/pics/new.jpg"};
  struct Scene {
    test::ScratchFolder scratch;
    std::string store = scratch / "store";
    std::string outside = scratch / "outside";
    int lock = -1;  // a lock another program holds
    ~Scene() {
      if (lock >= 0) ::close(lock);
    }
    void Sets(int count, std::int64_t time) {
      RecoveryStore other(store);
      for (int i = 0; i < count; ++i) ASSERT_EQ(other.Write({SetName(i), time, {1, 0, 0, 0}, "x"}, SomeMarkers(1)), "");
    }
  };
  struct Fault {
    const char* name;
    std::function<void(Scene&)> plant;
    // The write's failure and whether the new set is offered afterwards.
    bool writes;
  };
  const Fault faults[] = {
      {"fifty sets dated a year ahead (the clock set back since)", [](Scene& s) { s.Sets(50, kToday + kYear); }, true},
      {"index lines naming the index and a file outside",
       [](Scene& s) {
         s.Sets(50, kToday);
         test::WriteText(s.outside, "mine");
         // The oldest lines, first in line for pruning.
         const std::string index = test::ReadText(s.store + "/index");
         const std::size_t body = index.find('\n') + 1;
         test::WriteText(s.store + "/index", index.substr(0, body) +
                                                 "index\t1\t0\t1\t0\t0\t0\t\n../outside\t1\t0\t1\t0\t0\t0\t\n" +
                                                 index.substr(body));
       },
       true},
      {"a link named index",
       [](Scene& s) {
         std::filesystem::create_directory(s.store);
         test::WriteText(s.outside, "mine");
         std::filesystem::create_symlink(s.outside, s.store + "/index");
       },
       true},
      {"a link named index.lock",
       [](Scene& s) {
         std::filesystem::create_directory(s.store);
         std::filesystem::create_symlink(s.outside, s.store + "/index.lock");
       },
       false},
      {"a FIFO as the index",
       [](Scene& s) {
         std::filesystem::create_directory(s.store);
         ASSERT_EQ(::mkfifo((s.store + "/index").c_str(), 0600), 0);
       },
       true},
      {"a FIFO as the index's lock",
       [](Scene& s) {
         std::filesystem::create_directory(s.store);
         ASSERT_EQ(::mkfifo((s.store + "/index.lock").c_str(), 0600), 0);
       },
       false},
      {"a folder others can write",
       [](Scene& s) {
         std::filesystem::create_directory(s.store);
         ::chmod(s.store.c_str(), 0777);
       },
       false},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    Scene scene;
    ::mkdir(scene.store.c_str(), 0700);
    f.plant(scene);
    const bool outsideBefore = std::filesystem::exists(scene.outside);
    RecoveryStore store(scene.store);
    std::string failure;
    std::vector<KeptSet> listed;
    MustEnd(f.name, [&] {
      failure = store.Write(fresh, markers);
      listed = store.List();
    });
    if (f.writes) {
      EXPECT_EQ(failure, "");
      ASSERT_FALSE(listed.empty());
      EXPECT_EQ(listed.front().File, fresh.File);
      EXPECT_EQ(listed.front().Counts, fresh.Counts);
    } else {
      EXPECT_NE(failure, "");
    }
    // Whatever the store found, nothing outside it was written, made or deleted.
    EXPECT_EQ(std::filesystem::exists(scene.outside), outsideBefore);
    if (outsideBefore) {
      EXPECT_EQ(test::ReadText(scene.outside), "mine");
    }
  }
}

TEST(RecoveryStore, AnIndexLockHeldElsewhereDelaysTheEntryButNotTheWindow) {
  test::ScratchFolder scratch;
  RecoveryStore store(scratch.Path());
  ASSERT_EQ(store.Write({SetName(1), 1, {1, 0, 0, 0}, "x"}, SomeMarkers(1)), "");
  const int held = ::open((scratch / "index.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  std::string failure = "not written";
  MustEnd("a held lock", [&] { failure = store.Write({SetName(2), 2, {2, 0, 0, 0}, "x"}, SomeMarkers(2)); });
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(store.Waiting());  // the set's file is written, its entry waits
  EXPECT_EQ(store.List().size(), 1u);

  ::close(held);
  EXPECT_EQ(store.RetryWaiting(), "");
  EXPECT_FALSE(store.Waiting());
  const std::vector<KeptSet> listed = store.List();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed.front().File, SetName(2));
}

TEST(RecoveryStore, PruningNeverDeletesTheSetOfAProgramStillRunning) {
  test::ScratchFolder scratch;
  const std::vector<Marker> markers = SomeMarkers(2);
  auto first = std::make_unique<RecoveryStore>(scratch.Path());
  RecoveryStore second(scratch.Path());
  ASSERT_EQ(first->Write({SetName(1), 100, {2, 0, 0, 0}, "a"}, markers), "");
  // The second window makes many newer sets; the first one's live set stays.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(second.Write({SetName(100 + i), 200 + i, {1, 0, 0, 0}, "b"}, markers), "");
  std::vector<KeptSet> listed = second.List();
  EXPECT_EQ(listed.size(), 51u);
  EXPECT_EQ(listed.back().File, SetName(1));
  EXPECT_TRUE(std::filesystem::exists(scratch / SetName(1)));

  // Once the first window has ended, its set is pruned like any other.
  first.reset();
  ASSERT_EQ(second.Write({SetName(200), 300, {1, 0, 0, 0}, "b"}, markers), "");
  listed = second.List();
  EXPECT_EQ(listed.size(), 50u);
  EXPECT_FALSE(std::filesystem::exists(scratch / SetName(1)));
  EXPECT_FALSE(std::filesystem::exists(scratch / (SetName(1) + ".lock")));
}

}  // namespace
}  // namespace punctara
