// Composes the zoomed picture and the zoomed markers into one frame.
#include "image/ZoomedView.h"

#include "image/PixelRows.h"

namespace punctara {

// Draws a zoomed frame in layers: background and picture first, then the optional display table
// over the picture, and the markers last, so the table leaves their colours alone. Reduced copies
// are taken only while their generation is still the current one, so copies made from earlier
// pixels cannot stand in for newer content.
bool ZoomedView::TakeCopies(std::shared_ptr<const ReducedCopies> copies, std::uint64_t generation) {
  if (generation != generation_ || copies == nullptr) return false;
  copies_ = std::move(copies);
  return true;
}

void ZoomedView::Render(const RasterTarget& frame, const Bitmap& picture, std::span<const Marker> markers,
                        const Zoom& zoom, std::int64_t scrollX, std::int64_t scrollY, Colour background,
                        MarkerRaster& raster, const MarkerLook& look, const DisplayTable* shown) {
  if (frame.Pixels == nullptr || frame.BytesPerPixel != 4 || frame.Width <= 0 || frame.Height <= 0) return;
  // The picture, the table and the markers share these two axes, so they agree on which image
  // pixel a screen pixel shows.
  const ZoomAxis columns(zoom, scrollX, frame.Width);
  const ZoomAxis rows(zoom, scrollY, frame.Height);
  picture_.Draw(frame, picture, copies_.get(), zoom, scrollX, scrollY, columns, rows, ScreenPixelOf(background));
  if (shown != nullptr && !picture.IsEmpty()) {
    // The four limits are the picture's edges on the frame, which leave the background outside
    // them.
    shown->ApplyZoomed(frame, columns, rows, static_cast<std::int32_t>(columns.ViewStart(0)),
                       static_cast<std::int32_t>(columns.ViewStart(picture.Width())),
                       static_cast<std::int32_t>(rows.ViewStart(0)),
                       static_cast<std::int32_t>(rows.ViewStart(picture.Height())));
  }
  constexpr std::uint8_t kOpaque = 0xFF;
  raster.DrawAllZoomed(
      frame, markers, columns, rows, [&look](Colour c) { return EncodeColour(ShownFill(c, look.Colours), 4, kOpaque); },
      EncodeColour(0x000000, 4, kOpaque), look.Style);
}

}  // namespace punctara
