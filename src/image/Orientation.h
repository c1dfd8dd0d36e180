// Turns and mirrors a decoded picture so that it stands as its file says it
// should be shown (TIFF's orientation tag).
#pragma once

#include "image/Bitmap.h"

namespace punctara {

// Where the stored picture's first row and first column belong on screen, in
// the numbering of TIFF's orientation tag.
enum class Orientation {
  TopLeft = 1,      // as stored
  TopRight = 2,     // mirrored left to right
  BottomRight = 3,  // turned half a turn
  BottomLeft = 4,   // mirrored top to bottom
  LeftTop = 5,      // transposed: stored rows become columns
  RightTop = 6,     // turned a quarter turn clockwise
  RightBottom = 7,  // transposed the other way
  LeftBottom = 8,   // turned a quarter turn counter-clockwise
};

// The picture of a 24-bit bitmap in stored order as shown; TopLeft and any
// unknown value return it as it is. Palette and header style stay. Throws
// std::bad_alloc when the new pixels cannot be held.
Bitmap Oriented(Bitmap stored, Orientation orientation);

}  // namespace punctara
