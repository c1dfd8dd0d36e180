// Draws markers into a bitmap with the same circles as on screen: black outline
// 2 pixels wide, class-colour fill, no anti-aliasing, clipped to the bitmap.
#pragma once

#include <span>

#include "image/Bitmap.h"
#include "image/MarkerLook.h"
#include "model/MarkerTable.h"

namespace punctara {

// Draws every marker, in table order, into a 24- or 32-bit bitmap; a bitmap
// of another depth is left as it is.
// Marker squares are in image coordinates; each circle is inscribed in the
// rectangle left+1, top+1, left+width, top+height (right and bottom left out).
// The look chooses the outline style and the colours classes are shown in.
void DrawMarkers(Bitmap& target, std::span<const Marker> markers, const MarkerLook& look = {});

}  // namespace punctara
