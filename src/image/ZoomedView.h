// What the image view shows at a zoom other than 100 %: the picture enlarged
// or reduced (ZoomedPicture) and every marker's image-space circle mapped to
// the screen by the one rasteriser, so at an integer zoom the view is the
// saved image scaled up by pixel replication.
#pragma once

#include <cstdint>
#include <span>

#include "image/Bitmap.h"
#include "image/DisplayTable.h"
#include "image/MarkerLook.h"
#include "image/MarkerRaster.h"
#include "image/ReducedCopies.h"
#include "image/Zoom.h"
#include "image/ZoomedPicture.h"
#include "model/MarkerTable.h"

namespace punctara {

class ZoomedView {
 public:
  // The picture's pixels changed: its reduced copies are made again.
  void PictureChanged() { copies_.Invalidate(); }
  // Makes the reduced copies now (ahead of the first paint below 100 %).
  void Prepare(const Bitmap& picture) { copies_.Build(picture); }
  bool Prepared() const { return copies_.IsBuilt(); }

  // Renders a frame of 4-byte screen pixels showing the content from
  // (scrollX, scrollY) on, in screen pixels at `zoom`; `background` (a colour
  // 0x00BBGGRR) fills what the picture does not cover. The picture's pixels
  // go through `shown` when it is given.
  void Render(const RasterTarget& frame, const Bitmap& picture, std::span<const Marker> markers, const Zoom& zoom,
              std::int64_t scrollX, std::int64_t scrollY, Colour background, MarkerRaster& raster,
              const MarkerLook& look = {}, const DisplayTable* shown = nullptr);

 private:
  ReducedCopies copies_;
  ZoomedPicture picture_;
};

}  // namespace punctara
