// The window's commands at full load, measured through the real window on
// Qt's offscreen platform as the user waits for them: the menu entry or the
// control, the document's command, every observer's work on its one change
// notification, and the repaint the command schedules (the event loop is run
// until it is done). 65,535 markers of size 20 over a 4000 x 3000 picture.
// Goals: import of the 65,535-marker file < 50 ms, Clear all < 5 ms, one size
// step < 10 ms, one drag move event < 0.1 ms, a full repaint < 8 ms; Open image
// of a 24-megapixel colour JPEG within 1.10 x `djpeg -dct float` of the same
// file (bench/compare_window_open.sh). Compare the CPU column: the whole
// process's CPU time; bench/goals.sh prints its median with met or missed.
//
// PUNCTARA_BENCH_JPEG names the JPEG to open; without it one is made here.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "../tests/support/TestFiles.h"
#include "ArrivingPicture.h"
#include "ScrollBox.h"
#include "SpinEdit.h"
#include "image/JpegWriter.h"
#include "support/BenchPictures.h"
#include "support/BenchWindow.h"

namespace punctara {
namespace {

constexpr std::int32_t kPictureWidth = 4000;
constexpr std::int32_t kPictureHeight = 3000;
constexpr std::int32_t kPhotoWidth = 6000;
constexpr std::int32_t kPhotoHeight = 4000;

const test::ScratchFolder& Folder() {
  static const test::ScratchFolder folder;
  return folder;
}

// A marker file of `count` markers spread over the picture, the classes
// mixed; by default a full table's.
std::string MarkerFile(int count = MarkerTable::kCapacity) {
  const std::string p = Folder() / ("markers" + std::to_string(count) + ".txt");
  if (std::filesystem::exists(p)) return p;
  Document document(20, {kPictureWidth, kPictureHeight});
  bench::AddSpreadMarkers(document, count, kPictureWidth, kPictureHeight);
  document.ExportMarkers(p);
  return p;
}

// A 24-megapixel photo-like colour JPEG: smooth gradients, tiles and noise.
const std::string& PhotoJpeg() {
  static const std::string path = [] {
    if (const char* given = std::getenv("PUNCTARA_BENCH_JPEG")) return std::string(given);
    const std::string p = Folder() / "photo.jpg";
    WriteJpegFile(p, bench::NoisyPhoto(kPhotoWidth, kPhotoHeight));
    return p;
  }();
  return path;
}

// The window, shown, with a grey 4000 x 3000 picture scrolled to its middle.
struct Window : bench::ScriptedWindow {
  explicit Window(bool withPicture = true) : ScriptedWindow("bench_window_commands") {
    if (!withPicture) return;
    form->Doc().ReplacePicture(Bitmap::Filled(kPictureWidth, kPictureHeight, 24, 0x808080));
    View()->horizontalScrollBar()->setValue(kPictureWidth / 2 - 300);
    View()->verticalScrollBar()->setValue(kPictureHeight / 2 - 200);
    Settle();
  }

  std::int32_t Count() const { return form->Doc().Markers().Count(); }

  void Fill() {
    form->Doc().ImportMarkers(MarkerFile());
    Settle();
  }
};

// Import of a marker file into an empty table, from the menu entry to the end
// of the repaint. The full table's file is the goal; a quarter of it shows
// that the time grows with the file in step, not faster.
void BM_WindowImport(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const std::string file = MarkerFile(count);
  Window window;
  for (auto _ : state) {
    state.PauseTiming();
    window.form->Doc().ClearMarkers();
    Window::Settle();
    state.ResumeTiming();
    window.Trigger(window.form->FileOpenTextFile, file);
    Window::Settle();
  }
  if (window.Check(state) && window.Count() != count) state.SkipWithError("markers missing");
}
BENCHMARK(BM_WindowImport)
    ->ArgName("markers")
    ->Arg(MarkerTable::kCapacity / 4)
    ->Arg(MarkerTable::kCapacity)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Clear all of a full table by its button, repaint included.
void BM_WindowClearAll(benchmark::State& state) {
  Window window;
  for (auto _ : state) {
    state.PauseTiming();
    window.Fill();
    state.ResumeTiming();
    window.form->ClearButton->click();
    Window::Settle();
  }
  if (window.Check(state) && window.Count() != 0) state.SkipWithError("markers left");
}
BENCHMARK(BM_WindowClearAll)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One click on an arrow of the size field (up and down in turn) with a full
// table: every marker resized, the scroll range and the screen following.
void BM_WindowSizeStep(benchmark::State& state) {
  Window window;
  window.Fill();
  bool up = true;
  for (auto _ : state) {
    (up ? window.form->SizeSpinEdit->UpButton() : window.form->SizeSpinEdit->DownButton())->click();
    Window::Settle();
    up = !up;
  }
  if (window.Check(state) && window.form->Doc().MarkerSize() != (up ? 20 : 21)) state.SkipWithError("no step");
}
BENCHMARK(BM_WindowSizeStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One mouse move of a drag of a marker with a full table: the event, the move
// command and its notification; the repaint it asks for comes at most once a
// frame and is measured by BM_WindowRepaint.
void BM_WindowDragMove(benchmark::State& state) {
  Window window;
  window.Fill();
  QWidget* viewport = window.Viewport();
  // The topmost marker under the middle of the view is pressed and dragged a
  // pixel to and fro.
  const QPoint grab(300, 200);
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  std::int32_t pressed = 0;
  {
    const QPoint origin = window.View()->ImageOrigin();
    const auto& markers = window.form->Doc().Markers().Markers();
    for (std::size_t i = markers.size(); i-- > 0 && pressed == 0;) {
      const Marker& m = markers[i];
      const int x = grab.x() - origin.x(), y = grab.y() - origin.y();
      if (m.Left <= x && x < m.Left + m.Width && m.Top <= y && y < m.Top + m.Height)
        pressed = static_cast<std::int32_t>(i + 1);
    }
  }
  if (pressed == 0) {
    state.SkipWithError("no marker under the pointer");
    return;
  }
  send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
  const Marker before = window.form->Doc().Markers().At(pressed);
  int step = 0;
  for (auto _ : state) {
    step ^= 1;
    send(QEvent::MouseMove, grab + QPoint(step, 0), Qt::NoButton, Qt::LeftButton);
  }
  const Marker after = window.form->Doc().Markers().At(pressed);
  send(QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
  Window::Settle();
  if (window.Check(state) && after.Left != before.Left + step) state.SkipWithError("the marker did not follow");
}
BENCHMARK(BM_WindowDragMove)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A full repaint of the view with a full table spread over the picture
// (packed 0), or with every marker inside the visible part (packed 1).
void BM_WindowRepaint(benchmark::State& state) {
  Window window;
  if (state.range(0) == 0) {
    window.Fill();
  } else {
    const QPoint origin = window.View()->ImageOrigin();
    const QSize size = window.Viewport()->size();
    std::mt19937 random(1);
    std::uniform_int_distribution<int> x(0, size.width()), y(0, size.height()), cls(0, 3);
    for (int i = 0; i < MarkerTable::kCapacity; ++i)
      window.form->Doc().AddMarker(static_cast<MarkerClass>(cls(random)), x(random) - origin.x(),
                                   y(random) - origin.y());
    Window::Settle();
  }
  for (auto _ : state) window.Viewport()->repaint();
  window.Check(state);
}
BENCHMARK(BM_WindowRepaint)->ArgName("packed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The process's CPU time in milliseconds.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Open image of a 24-megapixel colour JPEG from the menu entry to the end of
// the repaint that shows it: into a fresh window (replacing 0), or replacing
// the same picture shown before (replacing 1). After the first iteration the
// process has freed a picture before, whose memory the next one reuses; a run
// of one iteration of replacing 0 times the first open of a process, whose
// picture takes fresh memory from the system (compare_window_open.sh does
// both). The work the window leaves for after that repaint (the reduced
// copies for zooming out) is run outside the timing and reported as the
// counter after_ms: CPU milliseconds per open.
void BM_WindowOpenImage(benchmark::State& state) {
  const std::string& photo = PhotoJpeg();
  const bool replacing = state.range(0) != 0;
  std::unique_ptr<Window> window;
  double afterMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!replacing || !window) {
      window.reset();
      window = std::make_unique<Window>(false);
      if (replacing) {
        window->Trigger(window->form->FileOpenItem, photo);
        window->form->Arriving().WaitWhole(nullptr);
        Window::Settle();
        Window::Settle();
      }
    }
    state.ResumeTiming();
    window->Trigger(window->form->FileOpenItem, photo);
    // The rows arrive in the background: the open ends with the whole picture.
    window->form->Arriving().WaitWhole(nullptr);
    Window::Settle();
    state.PauseTiming();
    const double before = ProcessCpuMs();
    Window::Settle();
    afterMs += ProcessCpuMs() - before;
    state.ResumeTiming();
  }
  state.counters["after_ms"] = benchmark::Counter(afterMs, benchmark::Counter::kAvgIterations);
  if (window && window->Check(state) && window->form->Doc().Image1Extent().Width != kPhotoWidth)
    state.SkipWithError("no picture");
}
BENCHMARK(BM_WindowOpenImage)
    ->ArgName("replacing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The same open with the window's event loop running while the rows arrive,
// as it does for the user: each batch of rows is taken over and the view
// repainted where it shows them, until the picture is complete.
void BM_WindowOpenImageLive(benchmark::State& state) {
  const std::string& photo = PhotoJpeg();
  const bool replacing = state.range(0) != 0;
  std::unique_ptr<Window> window;
  const auto runUntilWhole = [&window] {
    while (window->form->Arriving().Arriving()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Window::Settle();
  };
  for (auto _ : state) {
    state.PauseTiming();
    if (!replacing || !window) {
      window.reset();
      window = std::make_unique<Window>(false);
      if (replacing) {
        window->Trigger(window->form->FileOpenItem, photo);
        runUntilWhole();
        Window::Settle();
      }
    }
    state.ResumeTiming();
    window->Trigger(window->form->FileOpenItem, photo);
    runUntilWhole();
  }
  if (window && window->Check(state) && window->form->Doc().Image1Extent().Width != kPhotoWidth)
    state.SkipWithError("no picture");
}
BENCHMARK(BM_WindowOpenImageLive)
    ->ArgName("replacing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The same Open image on a document without a window: what the window adds
// is the difference.
void BM_DocumentOpenImage(benchmark::State& state) {
  const std::string& photo = PhotoJpeg();
  const bool replacing = state.range(0) != 0;
  std::unique_ptr<Document> document;
  for (auto _ : state) {
    state.PauseTiming();
    if (!replacing || !document) {
      document.reset();
      document = std::make_unique<Document>();
      if (replacing) document->OpenImage(photo);
    }
    state.ResumeTiming();
    document->OpenImage(photo);
  }
}
BENCHMARK(BM_DocumentOpenImage)
    ->ArgName("replacing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace punctara
