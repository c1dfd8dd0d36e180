// Turns wheel rotation into whole notches. A wheel reports its turn in eighths
// of a degree, 120 a notch, and a fine-grained wheel or a touchpad reports a
// notch in pieces: the pieces are added up and what is short of a notch waits
// for the next event.
#pragma once

#include <cstdint>

namespace punctara {

class NotchAccumulator {
 public:
  static constexpr std::int64_t kNotch = 120;

  // What a turn the other way does with the part of a notch still waiting.
  enum class OnReversal {
    Keep,  // it counts against the new direction
    Drop,  // it is forgotten, so the new direction starts afresh
  };

  explicit NotchAccumulator(OnReversal onReversal = OnReversal::Keep) : onReversal_(onReversal) {}

  // Adds a rotation (positive is away from the user) and returns the whole
  // notches it completes, signed; the rest waits.
  std::int64_t Add(std::int64_t delta);

 private:
  OnReversal onReversal_;
  std::int64_t pending_ = 0;
};

}  // namespace punctara
