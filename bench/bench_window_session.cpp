// The folder session as the user waits for it, measured in wall time through
// the real window on Qt's offscreen platform, from the key or the click to the
// end of the repaint that shows the result.
//
// Goals (bench/goals.sh prints each with met or missed):
// - Next picture on a folder of 24-megapixel JPEGs, the next one decoded
//   ahead while the user counts: < 50 ms, the write of the markers of the
//   picture left included (BM_SessionNextAhead).
// - A click in the counts panel on a picture not decoded ahead: at most 1.05
//   times Open image of the same file in a window of its own (counter
//   ratio_to_open of BM_SessionJumpByClick).
// - Opening a folder of 10,000 pictures, each with a marker file, until the
//   panel shows: < 200 ms (BM_SessionOpenFolder).
// - Export counts of those 10,000 pictures: < 1 s (BM_SessionExportCounts).
// - A marker placed on a picture of 65,534 markers while the panel of those
//   10,000 pictures follows: within one frame, < 16 ms
//   (BM_SessionPlaceOnFullTable/session:1; session:0 is the same click
//   without a session).
// The look for files that came or went is measured as the part the window's
// thread takes (BM_SessionTakeListing) and the listing a worker makes.
//
// PUNCTARA_BENCH_JPEG names a JPEG to copy into the folder; without it one is
// made here.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/support/TestFiles.h"
#include "CountsPanel.h"
#include "SessionControl.h"
#include "image/BmpWriter.h"
#include "image/JpegWriter.h"
#include "session/FolderListing.h"
#include "support/BenchPictures.h"
#include "support/BenchWindow.h"

namespace punctara {
namespace {

namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;

constexpr std::int32_t kPhotoWidth = 6000;
constexpr std::int32_t kPhotoHeight = 4000;
constexpr int kPhotos = 6;
constexpr int kManyPictures = 10000;

const test::ScratchFolder& Scratch() {
  static const test::ScratchFolder folder;
  return folder;
}

// A folder of kPhotos photo-like 24-megapixel JPEGs, each its own file.
const std::string& PhotoFolder() {
  static const std::string folder = [] {
    const std::string f = Scratch() / "photos";
    fs::create_directories(f);
    std::string first = f + "/photo1.jpg";
    if (const char* given = std::getenv("PUNCTARA_BENCH_JPEG")) {
      fs::copy_file(given, first);
    } else {
      WriteJpegFile(first, bench::NoisyPhoto(kPhotoWidth, kPhotoHeight));
    }
    for (int i = 2; i <= kPhotos; ++i) fs::copy_file(first, f + "/photo" + std::to_string(i) + ".jpg");
    return f;
  }();
  return folder;
}

// 10,000 small pictures, each with a marker file of a few markers.
const std::string& ManyFolder() {
  static const std::string folder = [] {
    const std::string f = Scratch() / "many";
    fs::create_directories(f);
    const std::string first = f + "/p1.bmp";
    WriteBmpFile(first, Bitmap::Filled(64, 48, 24, 0x808080));
    const std::string markers = "; Color   X   Y\r\nR 1 1\r\nG 2 2\r\nB 3 3\r\nK 4 4\r\n";
    for (int i = 1; i <= kManyPictures; ++i) {
      const std::string name = f + "/p" + std::to_string(i) + ".bmp";
      if (i > 1) fs::copy_file(first, name);
      test::WriteText(name + ".markers.txt", markers);
    }
    return f;
  }();
  return folder;
}

struct Window : bench::ScriptedWindow {
  Window() : ScriptedWindow("bench_window_session") {}
  // Go > Open folder, then the first picture, which follows the panel.
  void OpenFolder(const std::string& folder) {
    Trigger(form->GoOpenFolderItem, folder);
    while (!Session().Session() || !Session().Session()->Current()) Settle();
  }
  SessionControl& Session() { return form->Session(); }
  // Lets the look-ahead decode and the background reads finish: the user counting.
  void Count() {
    Session().Work().WaitIdle();
    Settle();
    form->Doc().AddMarker(MarkerClass::R, 100, 100);
  }
};

double Milliseconds(WallClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Ctrl+PgDown with the next picture decoded ahead, the picture left holding a
// changed marker that is written on the way.
void BM_SessionNextAhead(benchmark::State& state) {
  Window window;
  window.OpenFolder(PhotoFolder());
  const std::string leftFile = PhotoFolder() + "/photo1.jpg.markers.txt";
  int moves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!window.form->GoNextItem->isEnabled()) {
      window.form->GoFirstItem->trigger();
      Window::Settle();
    }
    window.Count();
    const std::optional<std::size_t> before = window.Session().Session()->Current();
    state.ResumeTiming();
    QTest::keyClick(window.form->ScrollBox1, Qt::Key_PageDown, Qt::ControlModifier);
    Window::Settle();
    state.PauseTiming();
    if (window.Session().Session()->Current() != before) ++moves;
    state.ResumeTiming();
  }
  if (window.Check(state) && (moves != static_cast<int>(state.iterations()) || !fs::exists(leftFile)))
    state.SkipWithError("Next did not go on, or wrote nothing");
}
BENCHMARK(BM_SessionNextAhead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A click in the panel two rows on (not the one decoded ahead), against Open
// image of the same file in another window.
void BM_SessionJumpByClick(benchmark::State& state) {
  Window session;
  Window plain;
  session.OpenFolder(PhotoFolder());
  QTableView* table = session.Session().Panel().Table();
  double jumps = 0, opens = 0;
  std::size_t at = 0;
  for (auto _ : state) {
    session.Count();
    at = (at + 2) % kPhotos;
    const QRect row = table->visualRect(session.Session().Panel().Model().index(static_cast<int>(at), 0));
    auto start = WallClock::now();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    Window::Settle();
    const double jump = Milliseconds(WallClock::now() - start);
    const std::string file = PhotoFolder() + "/photo" + std::to_string(at + 1) + ".jpg";
    session.Session().Work().WaitIdle();
    start = WallClock::now();
    plain.Trigger(plain.form->FileOpenItem, file);
    Window::Settle();
    const double open = Milliseconds(WallClock::now() - start);
    jumps += jump;
    opens += open;
    state.SetIterationTime(jump / 1000);
  }
  state.counters["open_image_ms"] = benchmark::Counter(opens, benchmark::Counter::kAvgIterations);
  state.counters["ratio_to_open"] = opens > 0 ? jumps / opens : 0;
  if (session.Check(state) && plain.Check(state) && session.Session().Session()->Current() != at)
    state.SkipWithError("the click went elsewhere");
}
BENCHMARK(BM_SessionJumpByClick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// Go > Open folder of 10,000 pictures until the panel has painted its rows
// (the first picture follows; it is timed as Open image is).
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* watched) : watched_(watched) { watched->installEventFilter(this); }
  std::optional<WallClock::time_point> At;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == watched_ && event->type() == QEvent::Paint && !At) At = WallClock::now();
    return false;
  }

 private:
  QWidget* watched_;
};

void BM_SessionOpenFolder(benchmark::State& state) {
  const std::string& folder = ManyFolder();
  Window window;
  for (auto _ : state) {
    window.Session().Close();
    window.Session().Work().WaitIdle();
    Window::Settle();
    FirstPaint paint(window.Session().Panel().Table()->viewport());
    const auto start = WallClock::now();
    window.Trigger(window.form->GoOpenFolderItem, folder);
    while (!paint.At && WallClock::now() - start < std::chrono::seconds(5)) Window::Settle();
    if (!paint.At) {
      state.SkipWithError("the panel did not paint");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*paint.At - start).count());
  }
  if (window.Check(state) && window.Session().Panel().Model().PictureCount() != kManyPictures)
    state.SkipWithError("pictures missing");
}
BENCHMARK(BM_SessionOpenFolder)
    ->ArgName("pictures")
    ->Arg(kManyPictures)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Go > Export counts of the 10,000 pictures.
void BM_SessionExportCounts(benchmark::State& state) {
  Window window;
  window.OpenFolder(ManyFolder());
  window.Session().Work().WaitIdle();
  Window::Settle();
  const std::string sheet = Scratch() / "counts.csv";
  for (auto _ : state) {
    window.Trigger(window.form->GoExportCountsItem, sheet);
  }
  if (window.Check(state) && fs::file_size(sheet) < static_cast<std::uintmax_t>(kManyPictures) * 10)
    state.SkipWithError("sheet too short");
}
BENCHMARK(BM_SessionExportCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

// A marker placed by a click on a picture of 65,534 markers, from the click
// to the end of the repaint, with the counts panel of 10,000 pictures
// following (session 1) and without a session (session 0): the panel's part
// is the difference.
void BM_SessionPlaceOnFullTable(benchmark::State& state) {
  const bool session = state.range(0) != 0;
  Window window;
  if (session) window.OpenFolder(ManyFolder());
  window.form->Doc().ReplacePicture(Bitmap::Filled(4000, 3000, 24, 0x808080));
  {
    Document markers(20, {4000, 3000});
    std::uint32_t spread = 1;
    for (int i = 0; i < MarkerTable::kCapacity - 1; ++i) {
      spread = spread * 1103515245u + 12345u;
      // Clear of the corner the clicks land in: a click on a marker places none.
      markers.AddMarker(static_cast<MarkerClass>(spread >> 30), 600 + static_cast<std::int32_t>((spread >> 8) % 3400),
                        static_cast<std::int32_t>((spread >> 16) % 3000));
    }
    const std::string file = Scratch() / "full.txt";
    markers.ExportMarkers(file);
    // In place of the markers the picture's marker file brought.
    window.form->Doc().ClearMarkers();
    window.form->Doc().ImportMarkers(file);
  }
  Window::Settle();
  QWidget* view = window.form->ScrollBox1->viewport();
  for (auto _ : state) {
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(200, 150));
    Window::Settle();
    state.PauseTiming();
    window.form->Doc().Undo();
    Window::Settle();
    state.ResumeTiming();
  }
  window.form->Doc().Redo();
  if (window.Check(state) && window.form->Doc().Markers().Count() != MarkerTable::kCapacity)
    state.SkipWithError("the click placed nothing");
  if (session && window.Session().Panel().Model().Totals()[0] == 0) state.SkipWithError("the panel did not follow");
}
BENCHMARK(BM_SessionPlaceOnFullTable)->ArgName("session")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a look at the folder of 10,000 pictures for files that came or went
// costs the window's thread, every few seconds: taking over the listing a
// worker made (BM_SessionListFolder: making it, off that thread).
void BM_SessionTakeListing(benchmark::State& state) {
  Window window;
  window.OpenFolder(ManyFolder());
  const std::vector<std::string> listing = ListFolderPictures(ManyFolder());
  for (auto _ : state) window.Session().Session()->ApplyListing(listing);
}
BENCHMARK(BM_SessionTakeListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SessionListFolder(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ListFolderPictures(ManyFolder()));
}
BENCHMARK(BM_SessionListFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace punctara
