// How long input waits behind the reduced copies of a big picture, measured
// through the real window on Qt's offscreen platform (1600 x 1000): a new
// picture of the given megapixels replaces the last one in a view at Fit, the
// first paint shows it (filtering the picture itself, as no copies exist
// yet), and right after that paint a key (Down) is posted to the view; the
// time from posting to its handler is what the user's key waits. Goal: no
// key waits more than 16 ms at 100 megapixels (key_wait_ms: the longest wait
// of a run's iterations; bench/goals.sh prints it with met or missed).
// Reported beside it: the first paint (first_paint_ms), the time from that
// paint until the copies are in place (copies_ms), a paint with them
// (paint_with_copies_ms), and the process's peak resident memory over the
// picture's bytes (peak_rss_ratio; goal <= 1.1 at 500 megapixels, where the
// runs before it, which are smaller, leave the peak to it). Beside them, the
// view's repaint at 1/8 .. 1/2 of a 100-megapixel picture with its copies.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <memory>

#include "support/BenchPictures.h"
#include "support/BenchWindow.h"

namespace punctara {
namespace {

// Notes when a key press reaches the view, just before its handler runs.
class KeyClock : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && !arrived) {
      waited = clock.nsecsElapsed();
      arrived = true;
    }
    return false;
  }
  QElapsedTimer clock;
  qint64 waited = 0;
  bool arrived = false;
};

struct Window : bench::OffscreenWindow<> {
  Window() : OffscreenWindow("bench_window_input", QSize(1600, 1000)) { QApplication::processEvents(); }
};

Window& TheWindow() {
  static Window window;
  return window;
}

double Ms(qint64 nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

// The argument is the picture's size in megapixels, at 4 : 3.
void BM_KeyAfterFirstPaint(benchmark::State& state) {
  Window& w = TheWindow();
  const auto megapixels = static_cast<double>(state.range(0));
  const auto width = static_cast<std::int32_t>(std::sqrt(megapixels * 1e6 * 4 / 3));
  const auto height = static_cast<std::int32_t>(megapixels * 1e6 / width);
  // The picture an earlier run left, and its store kept as a spare, are no
  // part of this run's peak.
  w.form->Doc().ReplacePicture(Bitmap());
  QApplication::processEvents();
  Bitmap::ReleaseSpareStore();
  // Each iteration shows the picture as a new content, as Open image does.
  const Bitmap picture = bench::RampPicture(width, height);
  KeyClock keys;
  w.View()->installEventFilter(&keys);
  double longestWait = 0, firstPaint = 0, copies = 0, paintWithCopies = 0;
  for (auto _ : state) {
    w.form->Doc().ReplacePicture(Bitmap(picture));
    w.form->ViewFitItem->trigger();
    // The first paint, which starts the copies.
    firstPaint += 1e3 * bench::RepaintSeconds(w.View()->viewport());
    keys.arrived = false;
    keys.clock.start();
    QApplication::postEvent(w.View(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    QApplication::postEvent(w.View(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
    while (!keys.arrived) QApplication::processEvents(QEventLoop::AllEvents);
    const double wait = Ms(keys.waited);
    state.SetIterationTime(wait / 1e3);
    longestWait = std::max(longestWait, wait);
    bench::WaitForReducedCopies(w.View());
    copies += Ms(keys.clock.nsecsElapsed());
    paintWithCopies += 1e3 * bench::RepaintSeconds(w.View()->viewport());
  }
  w.View()->removeEventFilter(&keys);
  const auto n = static_cast<double>(state.iterations());
  state.counters["key_wait_ms"] = longestWait;
  state.counters["first_paint_ms"] = firstPaint / n;
  state.counters["copies_ms"] = copies / n;
  state.counters["paint_with_copies_ms"] = paintWithCopies / n;
  // The process's peak resident memory against the picture's bytes: the
  // picture, its copies, the window and everything else the process holds.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_ratio"] =
      static_cast<double>(usage.ru_maxrss) * 1024 / static_cast<double>(picture.Stride() * picture.Height());
  state.SetLabel(std::to_string(width) + " x " + std::to_string(height) + " at " +
                 std::to_string(w.View()->CurrentZoom().Percent()) + "%");
}
BENCHMARK(BM_KeyAfterFirstPaint)
    ->ArgName("megapixels")
    ->Arg(24)
    ->Arg(100)
    ->Arg(500)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

// A full repaint of the view of a 100-megapixel picture with its copies in
// place, centred, at 1/8, 1/4, 1/3 and 1/2 (the argument indexes the zoom
// steps). The copies of so large a picture start at level 2, so 1/3 and 1/2
// filter the picture itself.
void BM_RepaintOfABigPicture(benchmark::State& state) {
  Window& w = TheWindow();
  const Zoom zoom = Zoom::Steps()[static_cast<std::size_t>(state.range(0))];
  const Bitmap picture = bench::RampPicture(11547, 8660);
  w.form->Doc().ReplacePicture(Bitmap(picture));
  w.View()->SetZoom(zoom);
  w.View()->viewport()->repaint();
  bench::WaitForReducedCopies(w.View());
  w.View()->SetZoom(Zoom());
  w.View()->SetZoom(zoom);
  for (auto _ : state) w.View()->viewport()->repaint();
  state.SetLabel(std::to_string(zoom.Percent()) + "%");
}
BENCHMARK(BM_RepaintOfABigPicture)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace punctara
