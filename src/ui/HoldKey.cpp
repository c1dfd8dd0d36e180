// Watches one key's press and release across a window.
#include "HoldKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace punctara {

HoldKey::HoldKey(int key, QWidget& window, std::function<void(bool)> held)
    : QObject(&window), key_(key), window_(window), onChange_(std::move(held)) {
  QCoreApplication::instance()->installEventFilter(this);
}

void HoldKey::Set(bool held) {
  if (held == held_) return;
  held_ = held;
  onChange_(held);
}

bool HoldKey::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::WindowDeactivate && watched == &window_) {
    Set(false);
  } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Each key event passes the filter once for every widget it is offered
    // to; the window's own controls are all that count, the repeats of a
    // held key none.
    if (key->key() == key_ && !key->isAutoRepeat() && widget != nullptr && widget->window() == &window_) {
      if (type == QEvent::KeyRelease)
        Set(false);
      else if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        Set(true);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace punctara
