// Renders the image view into a 32-bit frame and measures its content.
#include "image/ViewRenderer.h"
#include "image/PixelRows.h"

#include <algorithm>
#include <cstring>

namespace punctara {

namespace {

constexpr std::uint8_t kOpaque = 0xFF;

void FillPixels(std::uint8_t* row, std::int64_t x0, std::int64_t x1, std::uint32_t value) {
  for (std::uint8_t* p = row + x0 * 4; x0 < x1; ++x0, p += 4) std::memcpy(p, &value, 4);
}

// Frame columns [x0, x1) from picture pixels of `step` bytes starting at `s`;
// the step is a constant so that each depth gets a loop of its own.
template <std::int64_t step>
void CopyPixels(std::uint8_t* out, const std::uint8_t* s, std::int64_t x0, std::int64_t x1) {
  for (std::uint8_t* p = out + x0 * 4; x0 < x1; ++x0, s += step, p += 4) {
    p[0] = s[0];
    p[1] = s[1];
    p[2] = s[2];
    p[3] = kOpaque;
  }
}

// One row of a 24- or 32-bit picture, columns [x0, x1) of the frame, from
// picture column x0 - originX.
void CopyRow(std::uint8_t* out, const Bitmap& picture, std::int32_t pictureRow, std::int64_t x0, std::int64_t x1,
             std::int64_t originX) {
  const std::uint8_t* in = picture.Row(pictureRow);
  if (picture.BitsPerPixel() == 24) {
    CopyPixels<3>(out, in + (x0 - originX) * 3, x0, x1);
  } else {
    CopyPixels<4>(out, in + (x0 - originX) * 4, x0, x1);
  }
}

}  // namespace

ContentSize ContentExtent(ImageExtent image, std::span<const Marker> markers) {
  ContentSize size{std::max<std::int64_t>(0, image.Width), std::max<std::int64_t>(0, image.Height)};
  for (const Marker& m : markers) {
    size.Width = std::max<std::int64_t>(size.Width, std::int64_t{m.Left} + m.Width);
    size.Height = std::max<std::int64_t>(size.Height, std::int64_t{m.Top} + m.Height);
  }
  return size;
}

ContentSize ContentExtent(ImageExtent image, const MarkerReach& reach, int overhang) {
  const auto beyond = [overhang](std::int64_t edge) { return edge == MarkerReach::kNone ? edge : edge + overhang; };
  return {std::max({std::int64_t{0}, std::int64_t{image.Width}, beyond(reach.Right())}),
          std::max({std::int64_t{0}, std::int64_t{image.Height}, beyond(reach.Bottom())})};
}

void RenderView(const RasterTarget& frame, const Bitmap& picture, std::span<const Marker> markers, std::int64_t originX,
                std::int64_t originY, Colour background, MarkerRaster& raster, const MarkerLook& look,
                const DisplayTable* shown) {
  if (frame.Pixels == nullptr || frame.BytesPerPixel != 4 || frame.Width <= 0 || frame.Height <= 0) return;
  const std::uint32_t fillBackground = ScreenPixelOf(background);
  // A picture holds 24 or 32 bits (see Picture); nothing else is shown.
  const int bits = picture.BitsPerPixel();
  const bool drawable = !picture.IsEmpty() && (bits == 24 || bits == 32);

  const std::int64_t width = frame.Width;
  const std::int64_t x0 = drawable ? std::clamp<std::int64_t>(originX, 0, width) : 0;
  const std::int64_t x1 = drawable ? std::clamp<std::int64_t>(originX + picture.Width(), 0, width) : 0;
  for (std::int32_t y = 0; y < frame.Height; ++y) {
    std::uint8_t* row = frame.Pixels + y * frame.Stride;
    const std::int64_t pictureRow = y - originY;
    if (!drawable || pictureRow < 0 || pictureRow >= picture.Height() || x0 >= x1) {
      FillPixels(row, 0, width, fillBackground);
      continue;
    }
    FillPixels(row, 0, x0, fillBackground);
    if (shown != nullptr)
      shown->PaintRowAtActualSize(row, picture, static_cast<std::int32_t>(pictureRow), static_cast<std::int32_t>(x0),
                                  static_cast<std::int32_t>(x1), originX);
    else
      CopyRow(row, picture, static_cast<std::int32_t>(pictureRow), x0, x1, originX);
    FillPixels(row, x1, width, fillBackground);
  }

  raster.DrawAll(
      frame, markers, originX, originY,
      [&look](Colour c) { return EncodeColour(ShownFill(c, look.Colours), 4, kOpaque); },
      EncodeColour(0x000000, 4, kOpaque), look.Style);
}

}  // namespace punctara
