// What a folder session of 10,000 pictures costs where the user waits: the
// session's opening up to the listing (lock and state included), Export
// counts when every count must still come from the marker files, and the
// window thread's share of the counts read in the background.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "../tests/support/TestFiles.h"
#include "session/FolderCsv.h"
#include "session/FolderListing.h"
#include "session/FolderSession.h"

namespace punctara {
namespace {

constexpr int kPictures = 10000;
constexpr int kMarkersEach = 40;

// A folder of 10,000 picture names, each with a marker file of 40 markers.
// The pictures' contents do not matter until one is shown.
const test::ScratchFolder& Folder() {
  static const test::ScratchFolder folder;
  static const bool made = [] {
    std::string markers = "; Color   X   Y\r\n";
    for (int m = 0; m < kMarkersEach; ++m)
      markers += std::string(1, "RGBK"[m % 4]) + " " + std::to_string(m * 17) + " " + std::to_string(m * 5) + "\r\n";
    for (int i = 0; i < kPictures; ++i) {
      const std::string name = "frame" + std::to_string(i) + ".jpg";
      test::WriteText(folder / name, "");
      test::WriteText(folder / (name + ".markers.txt"), markers);
    }
    return true;
  }();
  (void)made;
  return folder;
}

const test::ScratchFolder& State() {
  static const test::ScratchFolder state;
  return state;
}

// Open folder up to the listing: listed in natural order, lock taken, state read.
void BM_SessionCoreOpen(benchmark::State& state) {
  const std::string folder = Folder().Path();
  BackgroundWork work(2);
  for (auto _ : state) {
    Document doc;
    FolderSession session(doc, work, folder, {}, State().Path());
    benchmark::DoNotOptimize(session.Count());
  }
  state.counters["pictures"] = kPictures;
}
BENCHMARK(BM_SessionCoreOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// Export counts with no count known yet: every marker file is read, then the
// sheet is written through the safe write (the batch tool's way, and the
// window's before its background read has finished).
void BM_SessionCoreExportCounts(benchmark::State& state) {
  const std::string folder = Folder().Path();
  const std::string out = State() / "counts.csv";
  for (auto _ : state) {
    const FolderSheets sheets(folder, State().Path());
    WriteSheetFile(out, [&](const CsvOutput& output) { WriteCountsCsv(sheets.Source(), output); });
  }
  state.counters["pictures"] = kPictures;
}
BENCHMARK(BM_SessionCoreExportCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The counts of every picture read in the background, and the one step on the
// window's thread that takes them over.
void BM_SessionCoreTakeCounts(benchmark::State& state) {
  const std::string folder = Folder().Path();
  BackgroundWork work(2);
  Document doc;
  FolderSession session(doc, work, folder, {}, State().Path());
  const std::vector<std::string> listing = ListFolderPictures(folder);
  double backgroundMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Every row unknown again, as in a session just opened: a listing
    // without them, then with them.
    session.ApplyListing({});
    session.ApplyListing(listing);
    std::shared_ptr<const FolderCountsResult> result;
    const auto start = std::chrono::steady_clock::now();
    session.ReadCountsAhead([&](std::shared_ptr<const FolderCountsResult> r) { result = std::move(r); });
    work.WaitIdle();
    backgroundMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
    benchmark::DoNotOptimize(session.TakeCounts(*result));
  }
  state.counters["background_ms"] = backgroundMs;
}
BENCHMARK(BM_SessionCoreTakeCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace punctara
