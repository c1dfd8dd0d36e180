// Turns a close during a command into a close after it.
#include "DeferredClose.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include "CommandGuard.h"

namespace punctara {

DeferredClose::DeferredClose(QWidget* window, CommandGuard& guard) : QObject(window), window_(window), guard_(guard) {
  window_->installEventFilter(this);
}

bool DeferredClose::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::Close || !guard_.Busy()) return false;
  event->ignore();
  // Several close requests during one command queue a single action.
  if (!pending_) {
    pending_ = true;
    guard_.AfterCommand([this, window = QPointer<QWidget>(window_)] {
      // This filter is the window's child and goes with it, so the window is checked before
      // pending_ is touched.
      if (window == nullptr) return;
      // Cleared before closing, so a close held back again is queued anew.
      pending_ = false;
      window->close();
    });
  }
  return true;
}

}  // namespace punctara
