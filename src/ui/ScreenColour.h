// The one conversion of the core's colours (0x00BBGGRR) to Qt's, and of a
// class to the colour the window shows it in under the chosen class colours.
#pragma once

#include <QColor>

#include "common/Colour.h"
#include "image/MarkerLook.h"

namespace punctara {

inline QColor ScreenColour(Colour colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

// The colour of a class's markers, and so of its letters and crosshair.
inline QColor ShownClassColour(MarkerClass cls, ClassColours colours) {
  return ScreenColour(ShownFill(ClassColour(cls), colours));
}

}  // namespace punctara
