// Keeps the document's markers for recovery from the event loop: after a
// change of the markers a timer waits out the keeper's interval, then hands
// the markers to its writer thread; before the document discards markers they
// are written at once. The store's state reaches the window on the GUI
// thread: once when it begins to fail, once when a write succeeds again.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "document/Document.h"
#include "recovery/RecoveryKeeper.h"

namespace punctara {

class RecoverySchedule : public QObject, private DocumentObserver {
  Q_OBJECT

 public:
  // `folder`: the store's folder. The document outlives this object.
  RecoverySchedule(const std::string& folder, Document& document, QObject* parent = nullptr);
  ~RecoverySchedule() override;

  RecoveryKeeper& Keeper() { return *keeper_; }
  // Writes what is not yet written, now (markers are about to be discarded).
  void KeepBeforeDiscard();

 signals:
  // The store cannot be written (RecoveryFailureText); said once until
  // Recovered.
  void Failed(const QString& text);
  // A write succeeded after a failure.
  void Recovered();

 private:
  // DocumentObserver
  void DocumentChanged(const DocumentChange& change) override;
  void BeforeDiscard() override { KeepBeforeDiscard(); }
  void WriteDue();

  Document& document_;
  std::unique_ptr<RecoveryKeeper> keeper_;
  QTimer timer_;
};

// What the window says when the store cannot be written.
QString RecoveryFailureText(const std::string& what);

}  // namespace punctara
