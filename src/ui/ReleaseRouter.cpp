// Re-delivers a button release to the view under the pointer.
#include "ReleaseRouter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace punctara {

// The filter sits on the application object, so it sees a release before the widget that took the
// press does. A release that passes the tests is rebuilt in the view's coordinates and sent to the
// view, and the original is dropped.
ReleaseRouter::ReleaseRouter(QWidget* window, QWidget* view) : QObject(window), window_(window), view_(view) {
  QCoreApplication::instance()->installEventFilter(this);
}

ReleaseRouter::~ReleaseRouter() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ReleaseRouter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* receiver = qobject_cast<QWidget*>(watched);
  // The release sent below comes through this filter too; the test for the view lets it pass
  // instead of routing it again.
  if (receiver == nullptr || receiver == view_ || receiver->window() != window_) return false;
  const auto* release = static_cast<QMouseEvent*>(event);
  // A held left button keeps its capture: everything goes to what it pressed.
  if (release->button() != Qt::RightButton && release->button() != Qt::MiddleButton) return false;
  if (release->buttons().testFlag(Qt::LeftButton)) return false;
  const QPointF global = release->globalPosition();
  if (QApplication::widgetAt(global.toPoint()) != view_) return false;
  QMouseEvent routed(QEvent::MouseButtonRelease, view_->mapFromGlobal(global), global, release->button(),
                     release->buttons(), release->modifiers(), release->pointingDevice());
  // The constructor takes no time, so the original's is carried over.
  routed.setTimestamp(release->timestamp());
  QApplication::sendEvent(view_, &routed);
  return true;
}

}  // namespace punctara
