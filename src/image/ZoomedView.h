// What the image view shows at a zoom other than 100 %: the picture enlarged
// or reduced (ZoomedPicture) and every marker's image-space circle mapped to
// the screen by the one rasteriser, so at an integer zoom the view is the
// saved image scaled up by pixel replication.
#pragma once

#include <cstdint>
#include <memory>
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
  // The picture's pixels changed: its reduced copies are dropped, and copies
  // made for an earlier content are refused. Until new ones are taken over,
  // a reduced view shows a preview from the picture's every few pixels.
  void PictureChanged() {
    ++generation_;
    copies_.reset();
  }
  // Which content the view shows: copies are made for one generation.
  std::uint64_t Generation() const { return generation_; }
  // Takes over copies made for `generation`, unless the content changed
  // since; tells whether they were taken.
  bool TakeCopies(std::shared_ptr<const ReducedCopies> copies, std::uint64_t generation);
  // Makes the reduced copies now, on this thread.
  void Prepare(const Bitmap& picture) { copies_ = ReducedCopies::Make(picture); }
  bool Prepared() const { return copies_ != nullptr; }

  // Renders a frame of 4-byte screen pixels showing the content from
  // (scrollX, scrollY) on, in screen pixels at `zoom`; `background` (a colour
  // 0x00BBGGRR) fills what the picture does not cover. The picture's pixels
  // go through `shown` when it is given.
  void Render(const RasterTarget& frame, const Bitmap& picture, std::span<const Marker> markers, const Zoom& zoom,
              std::int64_t scrollX, std::int64_t scrollY, Colour background, MarkerRaster& raster,
              const MarkerLook& look = {}, const DisplayTable* shown = nullptr);

 private:
  std::shared_ptr<const ReducedCopies> copies_;
  std::uint64_t generation_ = 0;
  ZoomedPicture picture_;
};

}  // namespace punctara
