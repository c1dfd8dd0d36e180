// Speed of the zoomed view's core: a full repaint of a 634 x 393 view of a
// 6000 x 4000 picture with 65,535 markers of size 20 at every zoom step, and
// making the reduced copies that views below 100 % read from (in place, and
// in bands by background jobs as the window makes them).
#include <benchmark/benchmark.h>

#include <atomic>
#include <random>
#include <vector>

#include "image/BackgroundCopies.h"
#include "image/ZoomedView.h"
#include "support/BenchPictures.h"

namespace punctara {
namespace {

constexpr std::int32_t kPictureWidth = 6000;
constexpr std::int32_t kPictureHeight = 4000;
constexpr std::int32_t kViewWidth = 634;
constexpr std::int32_t kViewHeight = 393;

std::vector<Marker> FullTable() {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> x(0, kPictureWidth), y(0, kPictureHeight), cls(0, 3);
  std::vector<Marker> markers(65535);
  for (Marker& m : markers)
    m = {x(random) - 10, y(random) - 10, 20, 20, kClassColours[static_cast<std::size_t>(cls(random))]};
  return markers;
}

const Bitmap& SharedPhoto() {
  static const Bitmap photo = bench::RampPicture(kPictureWidth, kPictureHeight);
  return photo;
}

const std::vector<Marker>& SharedTable() {
  static const std::vector<Marker> markers = FullTable();
  return markers;
}

// Full repaints of the 634 x 393 view centred on the shared picture at
// `zoom`, with the full table, by `view` with or without its copies.
void RepaintCentred(benchmark::State& state, ZoomedView& view, const Zoom& zoom) {
  const Bitmap& picture = SharedPhoto();
  MarkerRaster raster;
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kViewWidth) * kViewHeight);
  const RasterTarget target{reinterpret_cast<std::uint8_t*>(frame.data()), kViewWidth * 4, kViewWidth, kViewHeight, 4};
  const std::int64_t scrollX = std::max<std::int64_t>(0, zoom.ScreenOf(kPictureWidth / 2) - kViewWidth / 2);
  const std::int64_t scrollY = std::max<std::int64_t>(0, zoom.ScreenOf(kPictureHeight / 2) - kViewHeight / 2);
  for (auto _ : state) {
    view.Render(target, picture, SharedTable(), zoom, scrollX, scrollY, 0xF0F0F0, raster);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(zoom.Percent()) + "%");
}

// A full repaint with the reduced copies in place; the argument is the index
// into the zoom steps (0 = 1/8 ... 16 = 32).
void BM_ZoomedRepaint(benchmark::State& state) {
  const Zoom zoom = Zoom::Steps()[static_cast<std::size_t>(state.range(0))];
  ZoomedView view;
  view.Prepare(SharedPhoto());
  RepaintCentred(state, view, zoom);
}
BENCHMARK(BM_ZoomedRepaint)->DenseRange(0, 16)->Unit(benchmark::kMillisecond);

// The same before the copies are made, at 1/8, 1/4 and 1/2: the preview that
// reads every few pixels of the picture (1/2 filters all of them).
void BM_ZoomedRepaintBeforeCopies(benchmark::State& state) {
  const Zoom zoom = Zoom::Steps()[static_cast<std::size_t>(state.range(0))];
  ZoomedView view;
  RepaintCentred(state, view, zoom);
}
BENCHMARK(BM_ZoomedRepaintBeforeCopies)->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// Making the reduced copies of a new picture (once per Open image or mask).
void BM_ReducedCopies(benchmark::State& state) {
  const Bitmap& picture = SharedPhoto();
  for (auto _ : state) {
    const auto copies = ReducedCopies::Make(picture);
    benchmark::DoNotOptimize(copies->CoarsestLevel());
  }
}
BENCHMARK(BM_ReducedCopies)->Unit(benchmark::kMillisecond);

// The same in 1 to 4 bands on a scheduler of 4 workers, until handed over.
void BM_ReducedCopiesInBands(benchmark::State& state) {
  const Bitmap& picture = SharedPhoto();
  BackgroundWork work(4);
  std::atomic<int> arrived{0};
  BackgroundCopies maker(work, [&](std::shared_ptr<const ReducedCopies>, std::uint64_t) { ++arrived; });
  for (auto _ : state) {
    maker.Start(picture, 0, static_cast<int>(state.range(0)));
    work.WaitIdle();
  }
  if (arrived != static_cast<int>(state.iterations())) state.SkipWithError("copies were not handed over");
  state.SetLabel(std::to_string(state.range(0)) + " bands");
}
BENCHMARK(BM_ReducedCopiesInBands)->DenseRange(1, 4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace punctara
