// The application-wide filter that reroutes a window's wheel events.
#include "WheelToFocus.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <QWidget>

namespace punctara {

WheelToFocus::WheelToFocus(QWidget* window) : QObject(window), window_(window) {
  // On the application object the filter sees events for all its objects, hence the narrowing in
  // eventFilter.
  QCoreApplication::instance()->installEventFilter(this);
}

WheelToFocus::~WheelToFocus() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool WheelToFocus::eventFilter(QObject* watched, QEvent* event) {
  // sendEvent below passes through this filter again; without the flag each copy would be rerouted
  // in turn.
  if (event->type() != QEvent::Wheel || delivering_) return false;
  auto* receiver = qobject_cast<QWidget*>(watched);
  if (receiver == nullptr || receiver->window() != window_) return false;
  const auto* wheel = static_cast<QWheelEvent*>(event);
  // The original never travels further: neither the widget under the pointer
  // nor its parents see it.
  event->accept();
  const QScopedValueRollback<bool> delivering(delivering_, true);
  for (QWidget* target = window_->focusWidget(); target != nullptr; target = target->parentWidget()) {
    QWheelEvent copy(target->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                     wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                     wheel->source(), wheel->pointingDevice());
    copy.setTimestamp(wheel->timestamp());
    // Events are constructed accepted, so clear that before delivery decides.
    copy.ignore();
    QApplication::sendEvent(target, &copy);
    // A window can have a parent widget too; stopping here keeps the wheel inside this window.
    if (copy.isAccepted() || target->isWindow()) break;
  }
  // With no focus widget the loop does not run, and the wheel turn is dropped.
  return true;
}

}  // namespace punctara
