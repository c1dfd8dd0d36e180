// What the image view shows, computed without Qt: the picture unscaled at the
// image origin over the view's background, every marker above it in table
// order, and how far the view's content reaches for scrolling.
#pragma once

#include <cstdint>
#include <span>

#include "image/Bitmap.h"
#include "image/DisplayTable.h"
#include "image/MarkerLook.h"
#include "image/MarkerRaster.h"
#include "image/MarkerReach.h"
#include "model/MarkerTable.h"

namespace punctara {

// Width and height of the scrollable content: the image rectangle at the
// content's origin and every marker's square, to their right and bottom edges.
struct ContentSize {
  std::int64_t Width = 0;
  std::int64_t Height = 0;
};
ContentSize ContentExtent(ImageExtent image, std::span<const Marker> markers);
// The same from the markers' reach, kept up to date as the table changes,
// with `overhang` pixels more where the markers paint beyond their squares.
ContentSize ContentExtent(ImageExtent image, const MarkerReach& reach, int overhang = 0);

// Renders the view into a frame of 4-byte pixels (blue, green, red, 0xFF).
// (originX, originY) is the image's top-left corner in frame coordinates; the
// markers are drawn by the same rasteriser that draws them into saved files.
// The picture's pixels go through `shown` when it is given.
void RenderView(const RasterTarget& frame, const Bitmap& picture, std::span<const Marker> markers, std::int64_t originX,
                std::int64_t originY, Colour background, MarkerRaster& raster, const MarkerLook& look = {},
                const DisplayTable* shown = nullptr);

}  // namespace punctara
