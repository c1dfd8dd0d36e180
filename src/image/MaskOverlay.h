// Lays a mask bitmap over the picture, its pure white pixels transparent.
#pragma once

#include "image/Bitmap.h"
#include "image/Picture.h"
#include "model/MarkerTable.h"

namespace punctara {

// Draws the mask at the picture's top-left corner, unscaled: a mask pixel of
// exactly 0xFFFFFF leaves the picture pixel, any other replaces it; nothing is
// blended; the part beyond the picture is dropped. An empty picture first
// becomes a white 32-bit bitmap of the control's size; a 0 x 0 bitmap or mask
// draws nothing.
void OverlayMask(Picture& picture, ImageExtent controlSize, const Bitmap& mask);

}  // namespace punctara
