// Feedback while a window command works on a large file: once the work has
// gone on for a while, the busy cursor and a progress dialog that follows
// the codec's reports; both go when the work ends, failures included.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <chrono>

#include "common/Progress.h"

class QProgressBar;
class QProgressDialog;
class QWidget;

namespace punctara {

class WorkProgress final : public ProgressSink {
 public:
  // How long a command works before the feedback shows.
  static constexpr std::chrono::milliseconds kDefaultDelay{500};

  // The dialog, when it shows, is window-modal to `window`, captioned with
  // `title` and labelled with `label`. The clock starts here.
  WorkProgress(QWidget* window, QString title, QString label, std::chrono::milliseconds delay = kDefaultDelay);
  ~WorkProgress() override;
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  void Progress(std::uint64_t done, std::uint64_t total) noexcept override;

 private:
  void Show();
  void Pump();

  QWidget* window_;
  QString title_;
  QString label_;
  std::chrono::milliseconds delay_;
  QElapsedTimer started_;
  QElapsedTimer pumped_;
  // The window owns the dialog, as its child; the work closes it early, and a
  // window that goes first takes it along.
  QPointer<QProgressDialog> dialog_;
  QPointer<QProgressBar> bar_;
  bool shown_ = false;
  bool busyCursor_ = false;
};

}  // namespace punctara
