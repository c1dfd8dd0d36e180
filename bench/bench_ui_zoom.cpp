// What the user waits for when zooming and panning, measured through the real
// window on Qt's offscreen platform: a 6000 x 4000 picture with 65,535
// markers of size 20. A full repaint of the view at every zoom step, a zoom
// step from the menu command to the repainted view, a pan step (one wheel
// notch) with its repaint, and one pointer move (hit test and readout).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <memory>
#include <random>

#include "FileDialog.h"
#include "MessageSink.h"
#include "ScrollBox.h"
#include "Unit1.h"
#include "support/ScratchState.h"

namespace punctara {
namespace {

constexpr std::int32_t kPictureWidth = 6000;
constexpr std::int32_t kPictureHeight = 4000;

struct NoDialogs : DialogRunner {
  std::optional<DialogChoice> Run(const FileDialogSettings&) override { return std::nullopt; }
};
struct NoMessages : MessageSink {
  void ShowError(const QString&, const QString&) override {}
  void ShowMessage(const QString&, const QString&) override {}
};

// The window with its picture and full table, made once for all benchmarks.
struct Window {
  NoDialogs dialogs;
  NoMessages messages;
  std::unique_ptr<TForm1> form;

  Window() {
    form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    form->show();
    Bitmap picture = Bitmap::ForOverwrite(kPictureWidth, kPictureHeight, 24);
    for (std::int32_t y = 0; y < kPictureHeight; ++y) {
      std::uint8_t* p = picture.MutableRow(y);
      for (std::int32_t x = 0; x < kPictureWidth; ++x, p += 3) {
        p[0] = static_cast<std::uint8_t>(x + y);
        p[1] = static_cast<std::uint8_t>(x * 3);
        p[2] = static_cast<std::uint8_t>(y * 5);
      }
    }
    form->Doc().ReplacePicture(std::move(picture));
    std::mt19937 random(1);
    std::uniform_int_distribution<int> x(0, kPictureWidth), y(0, kPictureHeight), cls(0, 3);
    for (int i = 0; i < MarkerTable::kCapacity; ++i)
      form->Doc().AddMarker(static_cast<MarkerClass>(cls(random)), x(random), y(random));
    // Lets the window lay out.
    QApplication::processEvents();
    QApplication::processEvents();
  }

  ScrollBox* View() const { return form->ScrollBox1; }

  // The zoom step with the view centred on the picture's middle.
  void ZoomTo(std::size_t step) {
    View()->SetZoom(Zoom());
    View()->SetZoom(Zoom::Steps()[step]);
    const Zoom& zoom = View()->CurrentZoom();
    View()->horizontalScrollBar()->setValue(
        static_cast<int>(zoom.ScreenOf(kPictureWidth / 2) - View()->viewport()->width() / 2));
    View()->verticalScrollBar()->setValue(
        static_cast<int>(zoom.ScreenOf(kPictureHeight / 2) - View()->viewport()->height() / 2));
    View()->viewport()->repaint();
    // The first paint below 100 % starts the reduced copies off the window's
    // thread; the figures are those of the view with them in place.
    while (!zoom.Enlarges() && !View()->ReducedCopiesReady())
      QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
};

Window& TheWindow() {
  static int argc = 1;
  static char name[] = "bench_ui_zoom";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  test::UseScratchStateFolder();
  static QApplication* app = new QApplication(argc, argv);
  static Window window;
  (void)app;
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
