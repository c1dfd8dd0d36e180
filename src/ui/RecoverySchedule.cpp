// Drives the recovery keeper from the window's event loop and its timer.
#include "RecoverySchedule.h"

#include <QMetaObject>
#include <chrono>

namespace punctara {

QString RecoveryFailureText(const std::string& what) {
  return QStringLiteral("Markers cannot be kept for recovery (") + QString::fromStdString(what) +
         QStringLiteral("); counting goes on");
}

RecoverySchedule::RecoverySchedule(const std::string& folder, Document& document, QObject* parent)
    : QObject(parent), document_(document) {
  // Called on the writer's thread, which ends before this object does; the
  // window hears of it on its own thread.
  keeper_ = std::make_unique<RecoveryKeeper>(folder, [this](const std::string& failure) {
    if (failure.empty()) {
      QMetaObject::invokeMethod(
          this, [this] { emit Recovered(); }, Qt::QueuedConnection);
      return;
    }
    const QString text = RecoveryFailureText(failure);
    QMetaObject::invokeMethod(
        this, [this, text] { emit Failed(text); }, Qt::QueuedConnection);
  });
  keeper_->SetImage(document_.ImageName());
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &RecoverySchedule::WriteDue);
  document_.Subscribe(*this);
}

RecoverySchedule::~RecoverySchedule() {
  document_.Unsubscribe(*this);
  timer_.stop();
  keeper_.reset();  // waits for writes under way
}

void RecoverySchedule::DocumentChanged(const DocumentChange& change) {
  // Later sets name the image the markers are counted on now.
  if (change.Picture) keeper_->SetImage(document_.ImageName());
  if (!change.MarkersChanged()) return;
  keeper_->Changed();
  if (timer_.isActive()) return;
  const auto due = keeper_->DueIn(RecoveryKeeper::Clock::now());
  if (!due) return;
  timer_.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*due).count()));
}

void RecoverySchedule::WriteDue() {
  // Markers an undo moved onto a picture they were not counted on would
  // become the newest set, named after this picture: they are no count of it.
  if (document_.MarkersFitted()) return;
  keeper_->WriteDue(document_.Markers(), RecoveryKeeper::Clock::now());
}

void RecoverySchedule::KeepBeforeDiscard() {
  timer_.stop();
  if (document_.MarkersFitted()) return;
  keeper_->KeepBeforeDiscard(document_.Markers());
}

}  // namespace punctara
