// Speed of burning markers into a picture: 65,535 markers of size 20 spread
// over a 4000 x 3000 bitmap, and one huge marker clipped to it.
#include <benchmark/benchmark.h>

#include <climits>
#include <random>
#include <vector>

#include "image/DrawMarkers.h"

namespace punctara {
namespace {

std::vector<Marker> Spread(std::int32_t width, std::int32_t height) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> x(-10, width - 10), y(-10, height - 10), cls(0, 3);
  std::vector<Marker> markers(65535);
  for (Marker& m : markers) m = {x(random), y(random), 20, 20, kClassColours[static_cast<std::size_t>(cls(random))]};
  return markers;
}

void BM_DrawMarkers(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  Bitmap bitmap(4000, 3000, bits);
  const std::vector<Marker> markers = Spread(4000, 3000);
  for (auto _ : state) {
    DrawMarkers(bitmap, markers);
    benchmark::DoNotOptimize(bitmap.Data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawMarkers)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

// A marker of the largest size costs only the part that lands on the bitmap.
void BM_DrawHugeMarker(benchmark::State& state) {
  Bitmap bitmap(4000, 3000, 24);
  const Marker m{-1000000000, -1000000000, INT_MAX, INT_MAX, kClassColours[0]};
  for (auto _ : state) {
    DrawMarkers(bitmap, std::span(&m, 1));
    benchmark::DoNotOptimize(bitmap.Data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawHugeMarker)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace punctara
