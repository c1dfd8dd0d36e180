#include "RecoverySchedule.h"

#include <QMetaObject>
#include <chrono>

namespace punctara {

QString RecoveryFailureText(const std::string& what) {
  return QStringLiteral("Markers cannot be kept for recovery (") + QString::fromStdString(what) +
         QStringLiteral("); counting goes on");
}

RecoverySchedule::RecoverySchedule(const std::string& folder, const MarkerTable& table, QObject* parent)
    : QObject(parent), table_(table) {
  // Called on the writer's thread, which ends before this object does; the
  // window hears of it on its own thread.
  keeper_ = std::make_unique<RecoveryKeeper>(folder, [this](const std::string& what) {
    const QString text = RecoveryFailureText(what);
    QMetaObject::invokeMethod(this, [this, text] { emit Failed(text); }, Qt::QueuedConnection);
  });
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &RecoverySchedule::WriteDue);
}

RecoverySchedule::~RecoverySchedule() {
  timer_.stop();
  keeper_.reset();  // waits for writes under way
}

void RecoverySchedule::Changed() {
  keeper_->Changed();
  if (timer_.isActive()) return;
  const auto due = keeper_->DueIn(RecoveryKeeper::Clock::now());
  if (!due) return;
  timer_.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*due).count()));
}

void RecoverySchedule::WriteDue() { keeper_->WriteDue(table_, RecoveryKeeper::Clock::now()); }

void RecoverySchedule::KeepBeforeDiscard() {
  timer_.stop();
  keeper_->KeepBeforeDiscard(table_);
}

}  // namespace punctara
