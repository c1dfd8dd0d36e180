// The busy cursor and the progress dialog of a long command.
//
// The command runs on the GUI thread, so the window is only repainted and the
// dialog only shown while the codec reports: then events are let through,
// except the user's input, which waits for the command to end. The dialog is
// window-modal and has no cancel button; it cannot be closed or escaped, so
// the work always runs to its end (or its failure) as it would unseen.
#include "WorkProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QProgressDialog>

namespace punctara {

namespace {

// How often, at most, the reports let events through.
constexpr qint64 kPumpIntervalMs = 50;
// The bar's scale: totals of any size become parts of this.
constexpr int kBarMaximum = 1000;

class ProgressWindow final : public QProgressDialog {
 public:
  explicit ProgressWindow(QWidget* parent) : QProgressDialog(parent) {}

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
  void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

}  // namespace

WorkProgress::WorkProgress(QWidget* window, QString title, QString label, std::chrono::milliseconds delay)
    : window_(window), title_(std::move(title)), label_(std::move(label)), delay_(delay) {
  started_.start();
}

WorkProgress::~WorkProgress() {
  delete dialog_.data();
  if (busyCursor_) QApplication::restoreOverrideCursor();
}

void WorkProgress::Progress(std::uint64_t done, std::uint64_t total) noexcept {
  try {
    if (!shown_ && started_.elapsed() >= delay_.count()) Show();
    if (bar_ != nullptr && total != 0) {
      bar_->setValue(static_cast<int>(std::min(done, total) * kBarMaximum / total));
    }
    if (!pumped_.isValid() || pumped_.elapsed() >= kPumpIntervalMs) Pump();
  } catch (...) {
    // Feedback must never break the work it reports on.
  }
}

void WorkProgress::Show() {
  shown_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  busyCursor_ = true;
  dialog_ = new ProgressWindow(window_);
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setWindowTitle(title_);
  dialog_->setLabelText(label_);
  dialog_->setCancelButton(nullptr);
  // Our own bar, set directly: the dialog's setValue would run the event loop
  // with the user's input included.
  bar_ = new QProgressBar(dialog_);
  bar_->setRange(0, kBarMaximum);
  bar_->setValue(0);
  dialog_->setBar(bar_);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->show();
  pumped_.invalidate();  // paint it at once
}

void WorkProgress::Pump() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  pumped_.start();
}

}  // namespace punctara
