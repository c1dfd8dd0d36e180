// Burns the markers into a bitmap with the shared marker rasteriser.
#include "image/DrawMarkers.h"

#include <algorithm>
#include <limits>

#include "image/MarkerRaster.h"

namespace punctara {

namespace {

// The palette entry closest to a colour (squared distance in red, green and
// blue; the first of equals wins). An 8-bit bitmap without a palette shows
// every index alike, so index 0 serves.
std::uint8_t NearestIndex(const std::vector<PaletteEntry>& palette, Colour colour) {
  const int red = static_cast<int>(colour & 0xFF);
  const int green = static_cast<int>((colour >> 8) & 0xFF);
  const int blue = static_cast<int>((colour >> 16) & 0xFF);
  std::size_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < palette.size() && i < 256; ++i) {
    const int dr = palette[i].Red - red, dg = palette[i].Green - green, db = palette[i].Blue - blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

PixelValue ValueFor(const Bitmap& target, Colour colour) {
  if (target.BitsPerPixel() == 8) {
    PixelValue v;
    v.Bytes[0] = NearestIndex(target.Palette, colour);
    return v;
  }
  return EncodeColour(colour, target.BitsPerPixel() / 8);
}

// Whether any pixel a marker paints lies inside a width x height bitmap.
bool Touches(const Marker& m, std::int32_t width, std::int32_t height) {
  if (m.Width <= 1) return false;
  const std::int64_t left = m.Left, top = m.Top;
  return left + m.Width > 0 && left + 1 < width && top + m.Height > 0 && top + 1 < height;
}

}  // namespace

void DrawMarkers(Bitmap& target, std::span<const Marker> markers) {
  const int bits = target.BitsPerPixel();
  if (target.IsEmpty() || (bits != 8 && bits != 24 && bits != 32)) return;
  // Detach from shared pixels only when a marker really lands on the bitmap.
  if (std::none_of(markers.begin(), markers.end(),
                   [&](const Marker& m) { return Touches(m, target.Width(), target.Height()); }))
    return;
  const RasterTarget raster{target.MutableData(), static_cast<std::ptrdiff_t>(target.Stride()), target.Width(),
                            target.Height(), bits / 8};
  MarkerRaster rasteriser;
  rasteriser.DrawAll(raster, markers, 0, 0, [&](Colour c) { return ValueFor(target, c); }, ValueFor(target, 0x000000));
}

}  // namespace punctara
