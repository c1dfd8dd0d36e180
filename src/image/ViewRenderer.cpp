// Renders the image view into a 32-bit frame and measures its content.
#include "image/ViewRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace punctara {

namespace {

constexpr std::uint8_t kOpaque = 0xFF;

std::uint32_t FramePixel(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  const std::uint8_t bytes[4] = {blue, green, red, kOpaque};
  std::uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

void FillPixels(std::uint8_t* row, std::int64_t x0, std::int64_t x1, std::uint32_t value) {
  for (std::uint8_t* p = row + x0 * 4; x0 < x1; ++x0, p += 4) std::memcpy(p, &value, 4);
}

// One picture row, columns [x0, x1) of the frame, from picture column x0 - originX.
void CopyRow(std::uint8_t* out, const Bitmap& picture, std::int32_t pictureRow, std::int64_t x0, std::int64_t x1,
             std::int64_t originX, const std::array<std::uint32_t, 256>& palette) {
  const std::uint8_t* in = picture.Row(pictureRow);
  std::uint8_t* p = out + x0 * 4;
  std::int64_t sx = x0 - originX;
  switch (picture.BitsPerPixel()) {
    case 24:
      for (const std::uint8_t* s = in + sx * 3; x0 < x1; ++x0, s += 3, p += 4) {
        p[0] = s[0];
        p[1] = s[1];
        p[2] = s[2];
        p[3] = kOpaque;
      }
      break;
    case 32:
      for (const std::uint8_t* s = in + sx * 4; x0 < x1; ++x0, s += 4, p += 4) {
        p[0] = s[0];
        p[1] = s[1];
        p[2] = s[2];
        p[3] = kOpaque;
      }
      break;
    case 8:
      for (; x0 < x1; ++x0, ++sx, p += 4) std::memcpy(p, &palette[in[sx]], 4);
      break;
    default:
      break;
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

ContentSize ContentExtent(ImageExtent image, const MarkerReach& reach) {
  return {std::max({std::int64_t{0}, std::int64_t{image.Width}, reach.Right()}),
          std::max({std::int64_t{0}, std::int64_t{image.Height}, reach.Bottom()})};
}

void RenderView(const RasterTarget& frame, const Bitmap& picture, std::span<const Marker> markers,
                std::int64_t originX, std::int64_t originY, Colour background, MarkerRaster& raster) {
  if (frame.Pixels == nullptr || frame.BytesPerPixel != 4 || frame.Width <= 0 || frame.Height <= 0) return;
  const std::uint32_t fillBackground = FramePixel(static_cast<std::uint8_t>(background >> 16),
                                                  static_cast<std::uint8_t>(background >> 8),
                                                  static_cast<std::uint8_t>(background));
  const int bits = picture.BitsPerPixel();
  const bool drawable = !picture.IsEmpty() && (bits == 8 || bits == 24 || bits == 32);
  // Indices past the palette read as black, as the readout reads them.
  std::array<std::uint32_t, 256> palette;
  palette.fill(FramePixel(0, 0, 0));
  if (bits == 8)
    for (std::size_t i = 0; i < picture.Palette.size() && i < palette.size(); ++i)
      palette[i] = FramePixel(picture.Palette[i].Blue, picture.Palette[i].Green, picture.Palette[i].Red);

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
    CopyRow(row, picture, static_cast<std::int32_t>(pictureRow), x0, x1, originX, palette);
    FillPixels(row, x1, width, fillBackground);
  }

  raster.DrawAll(frame, markers, originX, originY, [](Colour c) { return EncodeColour(c, 4, kOpaque); },
                 EncodeColour(0x000000, 4, kOpaque));
}

}  // namespace punctara
