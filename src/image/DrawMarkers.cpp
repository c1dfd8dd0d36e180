// Burns the markers into a bitmap with the shared marker rasteriser.
#include "image/DrawMarkers.h"

#include <algorithm>

#include "image/MarkerRaster.h"

namespace punctara {

namespace {

// Whether any pixel a marker paints lies inside a width x height bitmap.
bool Touches(const Marker& m, std::int32_t width, std::int32_t height, int overhang) {
  if (m.Width <= 1) return false;
  const std::int64_t left = std::int64_t{m.Left} - overhang, top = std::int64_t{m.Top} - overhang;
  const std::int64_t side = std::int64_t{m.Width} + 2 * overhang;
  return left + side > 0 && left + 1 < width && top + side > 0 && top + 1 < height;
}

}  // namespace

void DrawMarkers(Bitmap& target, std::span<const Marker> markers, const MarkerLook& look) {
  // Pictures and the marker bitmap hold 24 or 32 bits; nothing else is drawn on.
  const int bits = target.BitsPerPixel();
  if (target.IsEmpty() || (bits != 24 && bits != 32)) return;
  // Detach from shared pixels only when a marker really lands on the bitmap.
  if (std::none_of(markers.begin(), markers.end(), [&](const Marker& m) {
        return Touches(m, target.Width(), target.Height(), MarkerOverhang(look.Style));
      }))
    return;
  const RasterTarget raster{target.MutableData(), static_cast<std::ptrdiff_t>(target.Stride()), target.Width(),
                            target.Height(), bits / 8};
  MarkerRaster rasteriser;
  const int bytes = bits / 8;
  rasteriser.DrawAll(
      raster, markers, 0, 0, [bytes, &look](Colour c) { return EncodeColour(ShownFill(c, look.Colours), bytes); },
      EncodeColour(0x000000, bytes), look.Style);
}

}  // namespace punctara
