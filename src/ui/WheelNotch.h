// How far a wheel event turns the wheel vertically, whatever modifier keys
// are held: the image view scrolls by notches and ignores the modifiers.
#pragma once

#include <QPoint>
#include <Qt>

class QWheelEvent;

namespace punctara {

// The vertical rotation (in eighths of a degree, 120 a notch) of an event
// whose angle delta is `angleDelta`. Qt's X11 backend reports a wheel turned
// with Alt held as a horizontal one, and a tilt as a vertical one;
// `altSwapsAxes` says the event comes from such a backend, and the swap is
// undone.
int VerticalWheelDelta(QPoint angleDelta, Qt::KeyboardModifiers modifiers, bool altSwapsAxes);
// The same for an event of the running platform.
int VerticalWheelDelta(const QWheelEvent& event);

}  // namespace punctara
