// Undo and Redo measured through the window, as the user waits for them: the
// Edit menu's command runs the history step on the table, the window's
// observers follow (counters, view extent, recovery, menu captions), and, in
// the "...AndPaint" runs, the view repaints. Offscreen Qt platform.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "support/BenchWindow.h"

namespace punctara {
namespace {

// The first marker's centre when it lies apart from the others, so a right
// click there hits it and not a later marker.
constexpr int kApartX = 605;
constexpr int kApartY = 365;

// A marker text file of `count` markers spread over the 625 x 385 image
// rectangle, imported through the window's command; with `firstApart`, the
// first lies alone in the bottom right corner.
QString WriteMarkerFile(const QTemporaryDir& dir, int count, unsigned seed, bool firstApart = false) {
  const QString path = dir.filePath(QStringLiteral("markers%1.txt").arg(seed));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return path;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> x(0, 625), y(0, 385), cls(0, 3);
  QByteArray text("; Color   X   Y\r\n");
  for (int i = 0; i < count; ++i) {
    int cx = x(random), cy = y(random);
    if (firstApart && i == 0) {
      cx = kApartX;
      cy = kApartY;
    } else if (firstApart) {
      while (cx > kApartX - 30 && cy > kApartY - 30) cx = x(random), cy = y(random);
    }
    text += QByteArray(1, "RGBK"[cls(random)]) + ' ' + QByteArray::number(cx) + ' ' + QByteArray::number(cy) + "\r\n";
  }
  file.write(text);
  return path;
}

// The window, with `count` markers imported when asked.
struct Window : bench::ScriptedWindow {
  QTemporaryDir dir;

  explicit Window(int count, bool firstApart = false) : ScriptedWindow("bench_window_undo") {
    if (count > 0) Import(count, 1, firstApart);
  }

  void Import(int count, unsigned seed, bool firstApart = false) {
    dialogs.fileName = WriteMarkerFile(dir, count, seed, firstApart);
    form->FileOpenTextFile->trigger();
    QApplication::processEvents();
  }

  // Runs a menu command; with `paint`, also the repaint it asked for.
  static double Seconds(QAction* action, QWidget* view, bool paint) {
    const auto start = std::chrono::steady_clock::now();
    action->trigger();
    if (paint) view->repaint();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Times Undo and Redo of the step the window's last command made, in turn.
  void Measure(benchmark::State& state, bool undo, bool paint) {
    QWidget* view = form->ScrollBox1->viewport();
    for (auto _ : state) {
      const double u = Seconds(form->EditUndoItem, view, paint);
      const double r = Seconds(form->EditRedoItem, view, paint);
      state.SetIterationTime(undo ? u : r);
    }
    QApplication::processEvents();
  }
};

// Import of 65,535 markers (on top of none): undo takes them all away, redo
// puts them all back.
void BM_ImportOfAFullTable(benchmark::State& state) {
  Window w(0);
  w.Import(MarkerTable::kCapacity, 2);
  w.Measure(state, state.range(0) == 0, state.range(1) != 0);
}

// Clear all of 65,535 markers: undo puts them all back, redo clears again.
void BM_ClearAllOfAFullTable(benchmark::State& state) {
  Window w(MarkerTable::kCapacity);
  w.form->ClearButton->click();
  w.Measure(state, state.range(0) == 0, state.range(1) != 0);
}

// One marker placed, removed (the last, as a right click on the picture does,
// or the first of the table, when every later one moves down) or dragged, with
// `range(2)` markers in the table.
enum SingleKind { kPlace, kRemoveLast, kRemoveFirst, kDrag };
void BM_SingleMarker(benchmark::State& state) {
  Window w(static_cast<int>(state.range(2)), true);
  Document& doc = w.form->Doc();
  switch (static_cast<SingleKind>(state.range(3))) {
    case kPlace: doc.AddMarker(MarkerClass::R, 300, 200); break;
    case kRemoveLast: doc.RemoveLastMarker(); break;
    case kRemoveFirst: doc.RemoveMarkerAt(1); break;
    case kDrag:
      for (int x = 0; x < 30; ++x) doc.MoveMarker(1, x, 7);
      doc.EndDrag();
      break;
  }
  w.Measure(state, state.range(0) == 0, state.range(1) != 0);
}

// A right click on the first marker of the table, through the view as the
// user gives it (hit test, removal, undo step, the window's observers and
// the repaint it asks for); the first marker is put back untimed.
void BM_RightClickRemovesTheFirst(benchmark::State& state) {
  Window w(static_cast<int>(state.range(0)), true);
  QWidget* view = w.form->ScrollBox1->viewport();
  const QPointF at = QPointF(w.form->ScrollBox1->ImageOrigin() + QPoint(kApartX, kApartY));
  const auto send = [&](QEvent::Type type) {
    QMouseEvent event(type, at, view->mapToGlobal(at), Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
  const Marker first = w.form->Doc().Markers().At(1);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    w.form->EditUndoItem->trigger();
  }
  QApplication::processEvents();
  // The click took the first marker, and Undo put it back.
  if (w.form->Doc().Markers().Count() != state.range(0) || w.form->Doc().Markers().At(1).Left != first.Left)
    state.SkipWithError("the right click did not remove the first marker");
}

void BulkArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"redo", "paint"});
  for (int paint : {0, 1})
    for (int redo : {0, 1}) b->Args({redo, paint});
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void SingleArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"redo", "paint", "markers", "kind"});
  for (int kind : {kPlace, kRemoveLast, kRemoveFirst, kDrag})
    for (int markers : {1000, 65534})
      for (int redo : {0, 1}) b->Args({redo, 0, markers, kind});
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ImportOfAFullTable)->Apply(BulkArgs);
BENCHMARK(BM_ClearAllOfAFullTable)->Apply(BulkArgs);
BENCHMARK(BM_SingleMarker)->Apply(SingleArgs);
BENCHMARK(BM_RightClickRemovesTheFirst)
    ->ArgName("markers")
    ->Arg(1000)
    ->Arg(65534)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace punctara
