// The wheel's vertical rotation whatever the modifiers, with and without the
// X11 backend's axis swap under Alt.
#include "WheelNotch.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

// Runs a table of wheel events through VerticalWheelDelta, expecting the x component when Alt is
// held and the axes are swapped, and y in the other rows.
TEST(VerticalWheelDelta, ANotchIsANotchWhateverAltDoes) {
  struct Case {
    const char* name;
    QPoint angleDelta;
    Qt::KeyboardModifiers modifiers;
    // Matters only together with Alt: the plain notch of 120 sets it and is still read from y.
    bool altSwapsAxes;
    int vertical;
  };
  const Case cases[] = {
      {"plain notch away", {0, 120}, Qt::NoModifier, true, 120},
      {"plain notch toward", {0, -120}, Qt::NoModifier, false, -120},
      {"plain tilt", {120, 0}, Qt::NoModifier, true, 0},
      {"Alt notch, reported sideways", {-120, 0}, Qt::AltModifier, true, -120},
      {"Alt tilt, reported upright", {0, 120}, Qt::AltModifier, true, 0},
      {"Alt with Control", {120, 0}, Qt::AltModifier | Qt::ControlModifier, true, 120},
      {"Alt where nothing is swapped", {0, 120}, Qt::AltModifier, false, 120},
      {"Control and Shift change nothing", {0, -240}, Qt::ControlModifier | Qt::ShiftModifier, true, -240},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed name tells which row
  // failed, since they all share one source line.
  for (const Case& c : cases)
    EXPECT_EQ(VerticalWheelDelta(c.angleDelta, c.modifiers, c.altSwapsAxes), c.vertical) << c.name;
}

}  // namespace
}  // namespace punctara
