// Which pointer the image view shows: the ordinary arrow off the picture, a
// small crosshair in the current class's colour over it, an open hand while
// Space is held and a closed one while a Space-drag pans the view.
#pragma once

#include <optional>

#include "SpacePan.h"
#include "image/MarkerLook.h"
#include "model/MarkerTable.h"

class QWidget;

namespace punctara {

enum class PointerShape { Arrow, OpenHand, ClosedHand, Crosshair };

struct ViewCursor {
  PointerShape Shape = PointerShape::Arrow;
  MarkerClass Class = MarkerClass::R;             // the crosshair's colour; R for the other shapes
  ClassColours Colours = ClassColours::Standard;  // the set the crosshair's colour is taken from

  friend bool operator==(const ViewCursor&, const ViewCursor&) = default;
};

// The pointer for the pan state, whether the pointer is over the picture, and
// the class a click there would place, in the colour its markers show.
ViewCursor ChooseCursor(SpacePan::State pan, bool overPicture, MarkerClass current, ClassColours colours);

// Sets a widget's cursor when the choice changes, and only then: the
// crosshair is drawn anew each time it is set.
class ShownCursor {
 public:
  explicit ShownCursor(QWidget* widget) : widget_(widget) {}
  void Show(const ViewCursor& cursor);

 private:
  QWidget* widget_;
  std::optional<ViewCursor> shown_;
};

}  // namespace punctara
