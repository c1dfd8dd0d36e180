// Speed of one pointer edit through the document with a full marker table:
// the command, its one notification and the view's scroll-range upkeep, kept
// from the changed positions, against recounting every marker after each edit.
#include <benchmark/benchmark.h>

#include <random>

#include "document/Document.h"
#include "image/ViewRenderer.h"

namespace punctara {
namespace {

// What the view does with each change, without Qt.
struct ViewLike : DocumentObserver {
  explicit ViewLike(Document& d, bool incremental) : doc(d), incremental(incremental) {
    reach.Rebuild(doc.Markers().Markers());
  }
  void DocumentChanged(const DocumentChange& change) override {
    if (!change.MarkersChanged()) return;
    if (incremental) {
      reach.Update(doc.Markers().Markers(), change.FirstMarker, change.LastMarker);
      content = ContentExtent(doc.Image1Extent(), reach);
    } else {
      content = ContentExtent(doc.Image1Extent(), doc.Markers().Markers());
    }
  }
  Document& doc;
  bool incremental;
  MarkerReach reach;
  ContentSize content;
};

void Fill(Document& doc) {
  doc.ReplacePicture(Bitmap(4000, 3000, 24));
  std::mt19937 random(1);
  std::uniform_int_distribution<int> x(0, 4000), y(0, 3000), cls(0, 3);
  for (int i = 0; i < MarkerTable::kCapacity - 1; ++i)
    doc.AddMarker(static_cast<MarkerClass>(cls(random)), x(random), y(random));
}

// A click that places a marker and a right click that removes it again.
void BM_PlaceAndRemoveLast(benchmark::State& state) {
  Document doc;
  Fill(doc);
  ViewLike view(doc, state.range(0) != 0);
  doc.Subscribe(view);
  for (auto _ : state) {
    doc.AddMarker(MarkerClass::G, 3900, 2900);
    doc.RemoveLastMarker();
    benchmark::DoNotOptimize(view.content);
  }
  doc.Unsubscribe(view);
}
BENCHMARK(BM_PlaceAndRemoveLast)->ArgName("incremental")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One step of a drag of the first marker.
void BM_DragStep(benchmark::State& state) {
  Document doc;
  Fill(doc);
  ViewLike view(doc, state.range(0) != 0);
  doc.Subscribe(view);
  std::int32_t left = 100;
  for (auto _ : state) {
    left ^= 1;
    doc.MoveMarker(1, left, 100);
    benchmark::DoNotOptimize(view.content);
  }
  doc.Unsubscribe(view);
}
BENCHMARK(BM_DragStep)->ArgName("incremental")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace punctara
