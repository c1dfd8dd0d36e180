// Speed and memory of the marker text file: a full table written and read back,
// and inputs far larger than the reader's buffer (a 10 MB line; with
// PUNCTARA_BENCH_HUGE=1 also a 1 GB file of comment lines).
// Goals: export and import of 65,535 markers under 30 ms each; reading keeps
// peak memory within 20 MB of where it started however long the input
// (bench/goals.sh prints each figure with met or missed).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "model/MarkerTable.h"
#include "support/TestFiles.h"
#include "textio/MarkerTextFile.h"

namespace {

using punctara::MarkerClass;
using punctara::MarkerTable;

constexpr long kPeakLimitKb = 20 * 1024;

// A folder for the benchmark's files, removed when the program ends.
const punctara::test::ScratchFolder& Scratch() {
  static const punctara::test::ScratchFolder folder;
  return folder;
}

struct Document {
  MarkerTable table{[] { return 20; }, [] { return punctara::ImageExtent{4000, 3000}; }};
};

void Fill(MarkerTable& table) {
  for (int i = 0; i < MarkerTable::kCapacity; ++i)
    table.AddMarker(static_cast<MarkerClass>(i % 4), (i * 37) % 4000, (i * 101) % 3000);
}

// Peak resident memory so far, in kB, after forgetting earlier peaks where
// the kernel allows it, so each measurement starts from the present.
long ResetPeakKb() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long PeakKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_ExportFullTable(benchmark::State& state) {
  Document doc;
  Fill(doc.table);
  const std::string path = Scratch() / "export.txt";
  for (auto _ : state) punctara::WriteMarkerTextFile(path, doc.table);
}
BENCHMARK(BM_ExportFullTable)->Unit(benchmark::kMillisecond);

void BM_ImportFullTable(benchmark::State& state) {
  const std::string path = Scratch() / "import.txt";
  {
    Document doc;
    Fill(doc.table);
    punctara::WriteMarkerTextFile(path, doc.table);
  }
  for (auto _ : state) {
    Document doc;
    punctara::ReadMarkerTextFile(path, doc.table);
    if (doc.table.Count() != MarkerTable::kCapacity) state.SkipWithError("markers lost");
    benchmark::DoNotOptimize(doc.table.Count());
  }
}
BENCHMARK(BM_ImportFullTable)->Unit(benchmark::kMillisecond);

// Reading alone, without a table: what counting marker files costs per file.
void BM_ReadFullTableFileCounting(benchmark::State& state) {
  const std::string path = Scratch() / "count.txt";
  {
    Document doc;
    Fill(doc.table);
    punctara::WriteMarkerTextFile(path, doc.table);
  }
  for (auto _ : state) {
    int placed = 0;
    punctara::ReadMarkerTextFile(path, [&](MarkerClass, std::int32_t, std::int32_t) { ++placed; });
    benchmark::DoNotOptimize(placed);
  }
}
BENCHMARK(BM_ReadFullTableFileCounting)->Unit(benchmark::kMillisecond);

// Reads `path` once per iteration and reports how far peak memory rose.
void ImportWithFlatMemory(benchmark::State& state, const std::string& path, std::uint64_t bytes) {
  long growth = 0;
  for (auto _ : state) {
    const long start = ResetPeakKb();
    int placed = 0;
    punctara::ReadMarkerTextFile(path, [&](MarkerClass, std::int32_t, std::int32_t) { ++placed; });
    growth = std::max(growth, PeakKb() - start);
    if (placed != 1) state.SkipWithError("the marker after the long input was not read");
  }
  state.counters["peak_growth_kB"] = static_cast<double>(growth);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  if (growth > kPeakLimitKb) state.SkipWithError("peak memory grew by more than 20 MB");
}

// One 10 MB comment line, then a marker line.
void BM_ImportLongLine(benchmark::State& state) {
  const std::string path = Scratch() / "long-line.txt";
  const std::uint64_t lineBytes = 10u << 20;
  {
    std::ofstream out(path, std::ios::binary);
    out << ';' << std::string(lineBytes, 'c') << "\r\nR 1 2\r\n";
  }
  ImportWithFlatMemory(state, path, lineBytes);
}
BENCHMARK(BM_ImportLongLine)->Unit(benchmark::kMillisecond);

// 1 GB of comment lines, then a marker line. Needs 1 GB of free space in the temporary folder.
void BM_ImportHugeCommentFile(benchmark::State& state) {
  const std::string path = Scratch() / "huge.txt";
  const std::uint64_t total = 1ull << 30;
  {
    std::string block;
    while (block.size() < (1u << 20)) block += "; a comment line, of the kind another tool might write\r\n";
    std::ofstream out(path, std::ios::binary);
    std::uint64_t written = 0;
    while (written < total) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      written += block.size();
    }
    out << "K 3 4\r\n";
  }
  ImportWithFlatMemory(state, path, total);
  std::remove(path.c_str());
}

const bool kHugeRegistered = [] {
  const char* wanted = std::getenv("PUNCTARA_BENCH_HUGE");
  if (wanted && std::string(wanted) == "1")
    benchmark::RegisterBenchmark("BM_ImportHugeCommentFile", BM_ImportHugeCommentFile)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  return true;
}();

}  // namespace
