// What the user waits for when adjusting the display, measured through the
// real window on Qt's offscreen platform. A full repaint of the view with the
// contrast marker style and a display mapping on, against the same repaint
// with both off, on a 6000 x 4000 picture (colour, or 16-bit grey: deep:1)
// with 65,535 markers of size 20 at 1/8, 1, 4 and 32, and at the other
// reductions (1/6 .. 1/2), whose markers are drawn from sprites of their own;
// and Auto on a 24-megapixel 16-bit picture, from showing the Adjust display
// window (whose histogram counts the picture) to the view repainted with the
// new points.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <memory>
#include <random>

#include "DisplayWindow.h"
#include "support/BenchPictures.h"
#include "support/BenchWindow.h"
#include "support/PngTiffFixtures.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

constexpr char kProgram[] = "bench_ui_display";
constexpr std::int32_t kPictureWidth = 6000;
constexpr std::int32_t kPictureHeight = 4000;

// A 24-megapixel 16-bit grey TIFF: a dim ramp with a hot pixel.
const std::string& DeepPictureFile() {
  static test::ScratchFolder folder;
  static const std::string path = [] {
    test::TiffPage page{.Width = static_cast<std::uint32_t>(kPictureWidth),
                        .Height = static_cast<std::uint32_t>(kPictureHeight),
                        .Bits = 16,
                        .SamplesPerPixel = 1,
                        .Photometric = PHOTOMETRIC_MINISBLACK,
                        .RowsPerStrip = 64};
    page.Samples.resize(std::size_t{kPictureWidth} * kPictureHeight);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(0, 40);
    for (std::size_t i = 0; i < page.Samples.size(); ++i)
      page.Samples[i] = static_cast<std::uint16_t>(100 + (i % kPictureWidth) / 8 + noise(random));
    page.Samples[12345] = 65535;
    const std::string file = folder / "deep.tif";
    test::WriteBytes(file, test::EncodeTiff({page}));
    return file;
  }();
  return path;
}

// The window with a colour picture (or the 16-bit one) and a full table, made once.
struct MarkedWindow : bench::OffscreenWindow<> {
  explicit MarkedWindow(bool deep) : OffscreenWindow(kProgram) {
    if (deep)
      form->Doc().OpenImage(DeepPictureFile());
    else
      form->Doc().ReplacePicture(bench::RampPicture(kPictureWidth, kPictureHeight));
    bench::AddSpreadMarkers(form->Doc(), MarkerTable::kCapacity, kPictureWidth, kPictureHeight);
    QApplication::processEvents();
    QApplication::processEvents();
  }

  void ZoomTo(const Zoom& zoom) {
    View()->SetZoom(zoom);
    bench::CentreView(View(), zoom, kPictureWidth, kPictureHeight);
    View()->viewport()->repaint();
    // The first paint below 100 % starts the reduced copies off the window's
    // thread; until they are in place a reduced view shows a slower preview,
    // and the figures are those of the view with them.
    while (!zoom.Enlarges() && !View()->ReducedCopiesReady())
      QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }

  // Both choices on, or both at their defaults; the points lie inside the
  // picture's range (8-bit, or the 16-bit ramp's 100..900).
  void Choose(bool on) {
    MarkerLook look;
    if (on) look.Style = MarkerStyle::Contrast;
    form->Doc().SetMarkerLook(look);
    View()->LookChanged();
    const bool deep = form->Doc().Units().Deep;
    form->Doc().SetDisplay(on ? DisplayMapping::Fixed(deep ? 150 : 20, deep ? 800 : 230, 1.4) : DisplayMapping{});
  }
};

// Kept to the end, as the application is: widgets destroyed by the exit
// handlers would outlive what Qt tears down there.
MarkedWindow& TheMarkedWindow(bool deep) {
  if (deep) {
    static MarkedWindow* window = new MarkedWindow(true);
    return *window;
  }
  static MarkedWindow* window = new MarkedWindow(false);
  return *window;
}

// A zoom step by its rounded percentage: 13 is 1/8, 17 is 1/6, 33 is 1/3.
const Zoom& StepOfPercent(std::int64_t percent) {
  for (const Zoom& z : Zoom::Steps())
    if (z.Percent() == percent) return z;
  return Zoom::Steps().front();
}

// One repaint with both choices on. The same repaint with both off is timed
// first, as many times, and `ratio` is the mean on / the mean off. Each
// state is measured in a run of its own, as the user repaints: the marker
// look's stamps are made once for a look, not at every repaint.
void BM_DisplayRepaint(benchmark::State& state) {
  MarkedWindow& w = TheMarkedWindow(state.range(1) != 0);
  w.ZoomTo(StepOfPercent(state.range(0)));
  QWidget* view = w.View()->viewport();
  const auto repaint = [view] { return bench::RepaintSeconds(view); };
  constexpr int kOffRepaints = 50;
  w.Choose(false);
  repaint();
  double off = 0;
  for (int i = 0; i < kOffRepaints; ++i) off += repaint();
  off /= kOffRepaints;
  w.Choose(true);
  repaint();
  double on = 0;
  for (auto _ : state) {
    const double seconds = repaint();
    on += seconds;
    state.SetIterationTime(seconds);
  }
  on /= static_cast<double>(state.iterations());
  w.Choose(false);
  state.counters["off_ms"] = benchmark::Counter(off * 1000);
  state.counters["ratio"] = benchmark::Counter(off > 0 ? on / off : 0);
  state.SetLabel(std::to_string(w.View()->CurrentZoom().Percent()) + "%");
}
BENCHMARK(BM_DisplayRepaint)
    ->ArgNames({"percent", "deep"})
    ->ArgsProduct({{13, 17, 25, 33, 50, 100, 400, 3200}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From Adjust display's window appearing on a picture just opened (its
// histogram is counted then) through Auto to the repainted view.
void BM_WindowAuto(benchmark::State& state) {
  bench::OffscreenWindow<> window(kProgram);
  TForm1& form = *window.form;
  QApplication::processEvents();
  const std::string& file = DeepPictureFile();
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    if (form.DisplayWindow1) form.DisplayWindow1->hide();
    form.Doc().OpenImage(file);  // a fresh picture: nothing counted yet
    QApplication::processEvents();
    const auto start = Clock::now();
    form.ViewAdjustDisplayItem->trigger();
    form.DisplayWindow1->AutoButton->click();
    form.ScrollBox1->viewport()->repaint();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  const DisplayLevels levels = form.Doc().ShownLevels();
  state.SetLabel("points " + std::to_string(levels.Black) + ".." + std::to_string(levels.White));
}
BENCHMARK(BM_WindowAuto)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace punctara
