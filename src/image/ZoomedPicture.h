// The picture as a zoomed view shows it. At 100 % and above each screen pixel
// takes the image pixel under its centre (nearest neighbour: image pixels stay
// visible as squares); below 100 % it takes the mean of the image pixels it
// covers (a box filter), read from the reduced copy just finer than the zoom.
#pragma once

#include <cstdint>
#include <vector>

#include "image/Bitmap.h"
#include "image/MarkerRaster.h"
#include "image/PixelRows.h"
#include "image/ReducedCopies.h"
#include "image/Zoom.h"

namespace punctara {

class ZoomedPicture {
 public:
  // Paints a frame of 4-byte screen pixels whose columns and rows are the two
  // axes (scrolled to scrollX and scrollY at `zoom`); what lies outside the
  // picture takes `background`. Below 100 % the level of the reduced copies
  // the zoom needs is read from the copies, or made from the picture as the
  // rows are needed where the copies leave it out; copies without a level
  // (out of memory) leave the picture's own pixels to be filtered, and no
  // copies yet (null) a preview from the picture's every few pixels.
  void Draw(const RasterTarget& frame, const Bitmap& picture, const ReducedCopies* copies, const Zoom& zoom,
            std::int64_t scrollX, std::int64_t scrollY, const ZoomAxis& columns, const ZoomAxis& rows,
            std::uint32_t background);

 private:
  // For each frame pixel along one axis, the source pixels of the box filter
  // and their weights (summing to kWeightOne).
  struct Taps {
    std::vector<std::int32_t> Offset;  // per frame pixel, into Index and Weight; one extra at the end
    std::vector<std::int32_t> Index;
    std::vector<std::uint32_t> Weight;
  };
  static void MakeTaps(Taps& taps, const Zoom& zoom, int level, std::int64_t scroll, std::int64_t from, std::int64_t to,
                       std::int64_t imageExtent);

  void DrawNearest(const RasterTarget& frame, const Bitmap& picture, const ZoomAxis& columns, const ZoomAxis& rows,
                   std::int64_t x0, std::int64_t x1, std::uint32_t background);
  void DrawFiltered(const RasterTarget& frame, const Bitmap& picture, const ReducedCopies* copies, int level,
                    const Zoom& zoom, std::int64_t scrollX, std::int64_t scrollY, std::int64_t x0, std::int64_t x1,
                    std::int64_t y0, std::int64_t y1, std::uint32_t background);

  // Reused between paints.
  Taps columnTaps_, rowTaps_;
  std::vector<std::uint32_t> source_;     // picture row segments, as screen pixels
  std::vector<std::uint16_t> sums_;       // vertical sums, four lanes per source column
  std::vector<std::size_t> tapOffset_;    // three taps per frame column: where in sums_
  std::vector<std::uint32_t> tapWeight_;  // and their weights
};

}  // namespace punctara
