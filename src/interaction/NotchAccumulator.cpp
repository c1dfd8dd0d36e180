// Adds wheel rotation up into whole notches.
#include "interaction/NotchAccumulator.h"

namespace punctara {

std::int64_t NotchAccumulator::Add(std::int64_t delta) {
  if (onReversal_ == OnReversal::Drop && ((delta > 0 && pending_ < 0) || (delta < 0 && pending_ > 0))) pending_ = 0;
  pending_ += delta;
  // Division truncates toward zero, so a part notch waits in either direction.
  const std::int64_t notches = pending_ / kNotch;
  pending_ -= notches * kNotch;
  return notches;
}

}  // namespace punctara
