// Space held down over the image view turns a left drag into panning: the view
// follows the pointer as if the picture itself were grabbed and moved.
#pragma once

#include <QPoint>
#include <optional>

namespace punctara {

class SpacePan {
 public:
  enum class State {
    Off,       // Space is up: the pointer points
    Ready,     // Space is held: a left press grabs the view
    Dragging,  // the view follows the pointer
  };

  State Current() const;
  bool Dragging() const { return grabbedAt_.has_value(); }

  // Space went down or up. The release of a Space held while the focus
  // leaves never arrives, so losing the focus counts as one.
  void SetSpaceHeld(bool held) { spaceHeld_ = held; }
  bool SpaceHeld() const { return spaceHeld_; }

  // A left press at `global` (screen coordinates) with the view scrolled to
  // `scroll` grabs the view.
  void Grab(QPoint global, QPoint scroll);
  // The scroll position that keeps the grabbed point under the pointer, now
  // at `global`. Only while dragging.
  QPoint ScrollFor(QPoint global) const;
  void Release() { grabbedAt_.reset(); }

 private:
  bool spaceHeld_ = false;
  std::optional<QPoint> grabbedAt_;  // global
  QPoint scrollAtGrab_;
};

}  // namespace punctara
