// Runs the recovery keeper from the event loop: after a change of the markers
// a timer waits out the keeper's interval, then hands the markers to its
// writer thread; a failure of the store reaches the window once, on the GUI
// thread.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "recovery/RecoveryKeeper.h"

namespace punctara {

class RecoverySchedule : public QObject {
  Q_OBJECT

 public:
  // `folder`: the store's folder; `table`: the markers to keep.
  RecoverySchedule(const std::string& folder, const MarkerTable& table, QObject* parent = nullptr);
  ~RecoverySchedule() override;

  RecoveryKeeper& Keeper() { return *keeper_; }
  // The markers have changed: a write follows within the keeper's interval.
  void Changed();
  // Writes what is not yet written, now (markers are about to be discarded).
  void KeepBeforeDiscard();

 signals:
  // The store cannot be written; said once.
  void Failed(const QString& text);

 private:
  void WriteDue();

  const MarkerTable& table_;
  std::unique_ptr<RecoveryKeeper> keeper_;
  QTimer timer_;
};

// The text status panel 0 shows when the store cannot be written.
QString RecoveryFailureText(const std::string& what);

}  // namespace punctara
