// What the user waits for when zooming and panning, measured through the real
// window on Qt's offscreen platform: a 6000 x 4000 picture with 65,535
// markers of size 20. A full repaint of the view at every zoom step, a zoom
// step from the menu command to the repainted view, a pan step (one wheel
// notch) with its repaint, and one pointer move (hit test and readout).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>
#include <random>

#include "support/BenchPictures.h"
#include "support/BenchWindow.h"

namespace punctara {
namespace {

constexpr std::int32_t kPictureWidth = 6000;
constexpr std::int32_t kPictureHeight = 4000;

// The window with its picture and full table, made once for all benchmarks.
struct Window : bench::OffscreenWindow<> {
  Window() : OffscreenWindow("bench_ui_zoom") {
    form->Doc().ReplacePicture(bench::RampPicture(kPictureWidth, kPictureHeight));
    bench::AddSpreadMarkers(form->Doc(), MarkerTable::kCapacity, kPictureWidth, kPictureHeight);
    // Lets the window lay out.
    QApplication::processEvents();
    QApplication::processEvents();
  }

  // The zoom step with the view centred on the picture's middle.
  void ZoomTo(std::size_t step) {
    View()->SetZoom(Zoom());
    View()->SetZoom(Zoom::Steps()[step]);
    const Zoom& zoom = View()->CurrentZoom();
    bench::CentreView(View(), zoom, kPictureWidth, kPictureHeight);
    View()->viewport()->repaint();
    // The first paint below 100 % starts the reduced copies off the window's
    // thread; the figures are those of the view with them in place.
    if (!zoom.Enlarges()) bench::WaitForReducedCopies(View());
  }
};

Window& TheWindow() {
  static Window window;
  return window;
}

std::string Label(const Zoom& zoom) { return std::to_string(zoom.Percent()) + "%"; }

// A full repaint of the view; the argument indexes the zoom steps (0 = 1/8).
void BM_ViewRepaint(benchmark::State& state) {
  Window& w = TheWindow();
  w.ZoomTo(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) w.View()->viewport()->repaint();
  state.SetLabel(Label(w.View()->CurrentZoom()));
}
BENCHMARK(BM_ViewRepaint)->DenseRange(0, 16)->Unit(benchmark::kMillisecond);

// Zoom in by the menu command, then out again, each with the repaint it
// causes; the time is per step. The argument is the lower step of the pair.
void BM_ZoomStep(benchmark::State& state) {
  Window& w = TheWindow();
  w.ZoomTo(static_cast<std::size_t>(state.range(0)));
  bool in = true;
  for (auto _ : state) {
    (in ? w.form->ViewZoomInItem : w.form->ViewZoomOutItem)->trigger();
    w.View()->viewport()->repaint();
    in = !in;
  }
  state.SetLabel(Label(Zoom::Steps()[static_cast<std::size_t>(state.range(0))]) + " <-> " +
                 Label(Zoom::Steps()[static_cast<std::size_t>(state.range(0)) + 1]));
}
BENCHMARK(BM_ZoomStep)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

// One wheel notch down and back up (10 screen pixels), each with its repaint.
void BM_PanStep(benchmark::State& state) {
  Window& w = TheWindow();
  w.ZoomTo(static_cast<std::size_t>(state.range(0)));
  w.View()->setFocus();
  QWidget* view = w.View()->viewport();
  int delta = -120;
  for (auto _ : state) {
    QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    view->repaint();
    delta = -delta;
  }
  state.SetLabel(Label(w.View()->CurrentZoom()));
}
BENCHMARK(BM_PanStep)->Arg(0)->Arg(5)->Arg(6)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// One pointer move over the view: hit test, readout into the status bar and
// the cursor.
void BM_PointerMove(benchmark::State& state) {
  Window& w = TheWindow();
  w.ZoomTo(static_cast<std::size_t>(state.range(0)));
  QWidget* view = w.View()->viewport();
  std::mt19937 random(2);
  std::uniform_int_distribution<int> x(0, view->width() - 1), y(0, view->height() - 1);
  std::vector<QPointF> points(1024);
  for (QPointF& p : points) p = QPointF(x(random), y(random));
  std::size_t i = 0;
  for (auto _ : state) {
    const QPointF at = points[i++ & 1023];
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
  }
  state.SetLabel(Label(w.View()->CurrentZoom()));
}
BENCHMARK(BM_PointerMove)->Arg(0)->Arg(6)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace punctara
