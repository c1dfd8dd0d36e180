// The one conversion of the core's colours (0x00BBGGRR) to Qt's.
#pragma once

#include <QColor>

#include "common/Colour.h"

namespace punctara {

inline QColor ScreenColour(Colour colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

}  // namespace punctara
