// Starts the program: reads the command line (answering --help and --version
// before anything needs a display), makes the application and its title, the
// main window and the hidden About box, opens the files named on the command
// line, then runs the message loop until the main window closes.
//
// For measuring start-up only: with PUNCTARA_STARTUP_PROBE set, the program
// prints the wall-clock time of the main window's first paint and quits
// (bench/startup.sh turns it into the time since the process was started).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

#include "ABOUT.h"
#include "ApplicationTitle.h"
#include "CommandLine.h"
#include "DropFiles.h"
#include "FileDialog.h"
#include "MessageSink.h"
#include "OpenFileSet.h"
#include "ProgramIcon.h"
#include "Unit1.h"

namespace {

std::int64_t WallClockNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Waits for the first paint of the window, lets it reach the screen, then
// reports and ends the run.
class StartupProbe : public QObject {
 public:
  StartupProbe(QWidget* window, std::int64_t mainEnteredNs) : window_(window), mainEnteredNs_(mainEnteredNs) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->window() == window_) {
        seen_ = true;
        // The painting of the whole window ends before queued calls run.
        QTimer::singleShot(0, this, [this] {
          std::printf("first-paint-ns %lld\nmain-entered-ns %lld\n", static_cast<long long>(WallClockNs()),
                      static_cast<long long>(mainEnteredNs_));
          std::fflush(stdout);
          QCoreApplication::quit();
        });
      }
    }
    return false;
  }

 private:
  QWidget* window_;
  std::int64_t mainEnteredNs_;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t mainEntered = WallClockNs();
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QFile::decodeName(argv[i]);
  const punctara::CommandLine line = punctara::ParseCommandLine(args, QDir::currentPath());
  if (const int status = punctara::AnswerWithoutWindow(line); status >= 0) return status;

  // Every argument is the program's own: Qt sees none, so a file name can
  // never be taken for one of Qt's options.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setWindowIcon(punctara::ProgramIcon());
  const QString title = punctara::ApplicationTitle(QCoreApplication::applicationFilePath());
  punctara::QtDialogRunner dialogs;
  punctara::QtMessageSink messages;
  punctara::TForm1 form(title, dialogs, messages);
  punctara::AboutBox = new punctara::TAboutBox(&form);  // owned by the window
  new punctara::DropHandler(form);                      // owned by the window
  if (qEnvironmentVariableIsSet("PUNCTARA_STARTUP_PROBE")) new StartupProbe(&form, mainEntered);
  form.show();
  const punctara::FileSet files{line.Image, {}, line.MarkerFiles, line.Folder};
  // Once the window is on the screen, so an error box has it to stand over.
  if (!files.Empty()) QTimer::singleShot(0, &form, [&form, files] { punctara::OpenFileSet(form, files); });
  return app.exec();
}
