// The main window as the window's benchmarks drive it: on Qt's offscreen
// platform, with scripted stand-ins for its dialogs and message boxes, a full
// marker table to load it with and a repaint timed as the user waits for it.
#pragma once

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QSize>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "FileDialog.h"
#include "MessageSink.h"
#include "ScrollBox.h"
#include "Unit1.h"
#include "document/Document.h"
#include "support/ScratchState.h"

namespace punctara::bench {

namespace detail {
// The offscreen platform's note that it cannot pass size hints on, once per
// window, would drown the figures.
inline QtMessageHandler previousHandler = nullptr;
inline void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints"))) return;
  if (previousHandler) previousHandler(type, context, message);
}
}  // namespace detail

// The one application of the process, named `program`, on the offscreen
// platform unless another is asked for, its state and settings in scratch
// folders. Kept to the end, as the program's own is.
inline QApplication& OffscreenApplication(const char* program) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  test::UseScratchStateFolder();
  static QApplication* app = [program] {
    static std::string name = program;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    detail::previousHandler = qInstallMessageHandler(detail::QuietOffscreenNotes);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Every file dialog is cancelled.
struct NoDialogs : DialogRunner {
  std::optional<DialogChoice> Run(const FileDialogSettings&) override { return std::nullopt; }
};

// Every file dialog is accepted with the name set last.
struct AcceptingDialogs : DialogRunner {
  QString fileName;
  std::optional<DialogChoice> Run(const FileDialogSettings& dialog) override {
    return DialogChoice{fileName, dialog.FilterIndex};
  }
};

struct NoMessages : MessageSink {
  void ShowError(const QString&, const QString&) override {}
  void ShowMessage(const QString&, const QString&) override {}
};

// A message box during a benchmark means the command failed; the last one is
// kept to say so.
struct FailingMessages : MessageSink {
  QString last;
  void ShowError(const QString&, const QString& text) override { last = text; }
  void ShowMessage(const QString&, const QString& text) override { last = text; }
};

// The main window, shown (at `size` when one is given).
template <class Dialogs = NoDialogs, class Messages = NoMessages>
struct OffscreenWindow {
  Dialogs dialogs;
  Messages messages;
  std::unique_ptr<TForm1> form;

  explicit OffscreenWindow(const char* program, QSize size = {}) {
    OffscreenApplication(program);
    form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    if (size.isValid()) form->resize(size);
    form->show();
  }

  ScrollBox* View() const { return form->ScrollBox1; }
  QWidget* Viewport() const { return form->ScrollBox1->viewport(); }
};

// The window driven by its menu commands, their file dialogs answered by the
// name given and any message box taken as a failure of the benchmark.
struct ScriptedWindow : OffscreenWindow<AcceptingDialogs, FailingMessages> {
  explicit ScriptedWindow(const char* program) : OffscreenWindow(program) { Settle(); }
  ~ScriptedWindow() {
    form.reset();
    Settle();
  }
  ScriptedWindow(const ScriptedWindow&) = delete;
  ScriptedWindow& operator=(const ScriptedWindow&) = delete;

  // Runs what the command posted: the repaint above all.
  static void Settle() { QApplication::processEvents(); }

  // A menu command with its dialog answered by `fileName`.
  void Trigger(QAction* action, const std::string& fileName) {
    dialogs.fileName = QFile::decodeName(fileName.c_str());
    action->trigger();
  }

  // False, and the benchmark marked failed, when the window showed a message.
  bool Check(benchmark::State& state) {
    if (messages.last.isEmpty()) return true;
    state.SkipWithError(messages.last.toStdString().c_str());
    return false;
  }
};

// `count` markers spread over a width x height picture, the classes mixed;
// the same markers at every run.
inline void AddSpreadMarkers(Document& document, int count, std::int32_t width, std::int32_t height) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> x(0, width), y(0, height), cls(0, 3);
  for (int i = 0; i < count; ++i) document.AddMarker(static_cast<MarkerClass>(cls(random)), x(random), y(random));
}

// Scrolls the view so that, at `zoom`, the middle of a width x height picture
// is in the middle of the view.
inline void CentreView(ScrollBox* view, const Zoom& zoom, std::int32_t width, std::int32_t height) {
  view->horizontalScrollBar()->setValue(static_cast<int>(zoom.ScreenOf(width / 2) - view->viewport()->width() / 2));
  view->verticalScrollBar()->setValue(static_cast<int>(zoom.ScreenOf(height / 2) - view->viewport()->height() / 2));
}

// Runs the event loop until the reduced copies the first paint below 100 %
// started off the window's thread are in place.
inline void WaitForReducedCopies(const ScrollBox* view) {
  while (!view->ReducedCopiesReady())
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// One full repaint of `view`, in seconds of wall time.
inline double RepaintSeconds(QWidget* view) {
  const auto start = std::chrono::steady_clock::now();
  view->repaint();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace punctara::bench
