// The state of Space-panning and the scroll a drag asks for.
#include "SpacePan.h"

namespace punctara {

SpacePan::State SpacePan::Current() const {
  if (Dragging()) return State::Dragging;
  return spaceHeld_ ? State::Ready : State::Off;
}

void SpacePan::Grab(QPoint global, QPoint scroll) {
  grabbedAt_ = global;
  scrollAtGrab_ = scroll;
}

QPoint SpacePan::ScrollFor(QPoint global) const { return scrollAtGrab_ - (global - grabbedAt_.value_or(global)); }

}  // namespace punctara
