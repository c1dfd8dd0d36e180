// What keeping the markers for recovery costs the window's thread: the
// once-a-second hand-over of a full table to the writer's thread, and the
// write itself, which runs on that thread (or, before a discard, while the
// window waits).
#include <benchmark/benchmark.h>

#include <random>

#include "../tests/support/TestFiles.h"
#include "recovery/RecoveryKeeper.h"

namespace punctara {
namespace {

struct FullTable {
  MarkerTable table{[] { return 20; }, [] { return ImageExtent{4000, 3000}; }};
  FullTable() {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> x(0, 4000), y(0, 3000), cls(0, 3);
    for (int i = 0; i < MarkerTable::kCapacity; ++i)
      table.AddMarker(static_cast<MarkerClass>(cls(random)), x(random), y(random));
  }
};

// The debounced write as the window's timer runs it: digest, copy, hand-over.
void BM_HandOverAFullTable(benchmark::State& state) {
  test::ScratchFolder scratch;
  FullTable full;
  RecoveryKeeper keeper(scratch.Path(), {});
  auto now = RecoveryKeeper::Clock::now();
  int moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    keeper.Flush();
    full.table.MoveMarker(1, ++moved % 100, 5);  // a change, so there is something to write
    keeper.Changed();
    now += std::chrono::seconds(2);
    state.ResumeTiming();
    keeper.WriteDue(full.table, now);
  }
  keeper.Flush();
}
BENCHMARK(BM_HandOverAFullTable)->Unit(benchmark::kMicrosecond);

// Writing a full set and the index, on the writer's thread or before a discard.
void BM_KeepAFullTable(benchmark::State& state) {
  test::ScratchFolder scratch;
  FullTable full;
  RecoveryKeeper keeper(scratch.Path(), {});
  int moved = 0;
  for (auto _ : state) {
    full.table.MoveMarker(1, ++moved % 100, 5);
    keeper.Changed();
    keeper.KeepBeforeDiscard(full.table);
  }
}
BENCHMARK(BM_KeepAFullTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace punctara
