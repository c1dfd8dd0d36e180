// Undoes the X11 backend's axis swap under Alt.
#include "WheelNotch.h"

#include <QGuiApplication>
#include <QWheelEvent>

namespace punctara {

// With the swap on and Alt held, a delta of (120, 0) gives 120 and a tilt of (0, 120) gives 0.
int VerticalWheelDelta(QPoint angleDelta, Qt::KeyboardModifiers modifiers, bool altSwapsAxes) {
  return altSwapsAxes && modifiers.testFlag(Qt::AltModifier) ? angleDelta.x() : angleDelta.y();
}

int VerticalWheelDelta(const QWheelEvent& event) {
  // Looked up at the first call and kept.
  static const bool altSwapsAxes = QGuiApplication::platformName() == QLatin1String("xcb");
  return VerticalWheelDelta(event.angleDelta(), event.modifiers(), altSwapsAxes);
}

}  // namespace punctara
