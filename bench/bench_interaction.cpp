// Speed of the pointer work and of the view's repaint with a full marker table:
// 65,535 markers of size 20 on a 4000 x 3000 picture.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "image/ViewRenderer.h"
#include "interaction/PointerController.h"
#include "support/TableEditor.h"

namespace punctara {
namespace {

constexpr std::int32_t kPictureWidth = 4000;
constexpr std::int32_t kPictureHeight = 3000;
constexpr std::int32_t kViewWidth = 634;
constexpr std::int32_t kViewHeight = 393;

struct BenchHost : PointerHost {
  ViewPoint origin{-1700, -1300};
  ReadoutTexts readout;
  ImagePoint ImagePointAt(ViewPoint p) const override {
    return {std::int64_t{p.X} - origin.X, std::int64_t{p.Y} - origin.Y};
  }
  ImageExtent Image1Extent() const override { return {kPictureWidth, kPictureHeight}; }
  ImageExtent ViewSize() const override { return {kViewWidth, kViewHeight}; }
  MarkerClass CurrentClass() const override { return MarkerClass::R; }
  bool HasFocus() const override { return true; }
  void TakeFocus() override {}
  void ShowReadout(const ReadoutTexts& texts) override { readout = texts; }
  std::int32_t VertScrollPosition() const override { return 0; }
  void SetVertScrollPosition(std::int32_t) override {}
};

// A full table spread over the picture, or packed into one view's area.
struct Scene {
  std::int32_t size = 20;
  BenchHost host;
  MarkerTable table{[this] { return size; }, [] { return ImageExtent{kPictureWidth, kPictureHeight}; }};
  Picture picture;
  test::TableEditor editor{table};
  PointerController pointer{table, picture, host, editor};

  explicit Scene(bool packedIntoView) {
    picture.Assign(Bitmap(kPictureWidth, kPictureHeight, 24));
    std::mt19937 random(1);
    const int spanX = packedIntoView ? kViewWidth : kPictureWidth;
    const int spanY = packedIntoView ? kViewHeight : kPictureHeight;
    std::uniform_int_distribution<int> x(0, spanX), y(0, spanY), cls(0, 3);
    for (int i = 0; i < MarkerTable::kCapacity; ++i)
      table.AddMarker(static_cast<MarkerClass>(cls(random)), 1700 * packedIntoView + x(random),
                      1300 * packedIntoView + y(random));
  }
};

// One pointer move over the view: hit test and readout.
void BM_MoveEvent(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  std::mt19937 random(2);
  std::uniform_int_distribution<int> x(0, kViewWidth - 1), y(0, kViewHeight - 1);
  std::vector<ViewPoint> points(1024);
  for (ViewPoint& p : points) p = {x(random), y(random)};
  scene.pointer.Move({}, points[0]);  // builds the hit index once
  std::size_t i = 0;
  for (auto _ : state) {
    scene.pointer.Move({}, points[i++ & 1023]);
    benchmark::DoNotOptimize(scene.host.readout);
  }
}
BENCHMARK(BM_MoveEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first move after the table changed also rebuilds the hit index.
void BM_MoveEventAfterChange(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) {
    scene.table.MoveMarker(1, scene.table.At(1).Left ^ 1, scene.table.At(1).Top);
    scene.pointer.Move({}, {300, 200});
    benchmark::DoNotOptimize(scene.host.readout);
  }
}
BENCHMARK(BM_MoveEventAfterChange)->Unit(benchmark::kMicrosecond);

// RemoveMarkerAt(1) of a full table (then one AddMarker to keep it full).
// The markers creep towards the back of the table's room, which is laid out
// anew now and then.
void BM_RemoveMarkerAtFirst(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) {
    scene.table.RemoveMarkerAt(1);
    scene.table.AddMarker(MarkerClass::G, 10, 10);
  }
}
BENCHMARK(BM_RemoveMarkerAtFirst)->Unit(benchmark::kMicrosecond);

// A marker taken out of a full table and put back at its place, as Undo puts
// it back, at the first position, the middle one or the last; with
// range(1), a pointer move after each change hit-tests the changed table.
void BM_RemoveAndPutBack(benchmark::State& state) {
  Scene scene(false);
  const std::int32_t count = scene.table.Count();
  const std::int32_t position = state.range(0) == 0 ? 1 : state.range(0) == 1 ? count / 2 : count;
  const bool hitTest = state.range(1) != 0;
  const Marker m = scene.table.At(position);
  scene.pointer.Move({}, {300, 200});
  for (auto _ : state) {
    scene.table.RemoveMarkerAt(position);
    if (hitTest) scene.pointer.Move({}, {300, 200});
    scene.table.ReplaceMarkers(position, 0, std::span(&m, 1));
    if (hitTest) scene.pointer.Move({}, {300, 200});
  }
  benchmark::DoNotOptimize(scene.host.readout);
}
BENCHMARK(BM_RemoveAndPutBack)
    ->ArgNames({"where", "hit"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_ResizeMarkers(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) {
    scene.size = scene.size == 20 ? 21 : 20;
    scene.table.ResizeMarkers();
  }
}
BENCHMARK(BM_ResizeMarkers)->Unit(benchmark::kMicrosecond);

// A full repaint of a 634 x 393 view (everything but the final blit to the
// screen), with the markers spread over the picture or all inside the view.
void BM_RepaintView(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(kViewWidth) * kViewHeight * 4);
  const RasterTarget target{frame.data(), kViewWidth * 4, kViewWidth, kViewHeight, 4};
  MarkerRaster raster;
  for (auto _ : state) {
    RenderView(target, scene.picture.Peek(), scene.table.Markers(), scene.host.origin.X, scene.host.origin.Y, 0xF0F0F0,
               raster);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RepaintView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace punctara
