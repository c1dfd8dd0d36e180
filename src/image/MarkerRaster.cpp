// The marker rasteriser: per-row runs of the inscribed circle, clipped to the target.
#include "image/MarkerRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace punctara {

namespace {

// Largest r with r * r <= v, for 0 <= v < 2^63.
std::int64_t ISqrt(std::int64_t v) {
  auto r = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Columns i with |2i - s| <= m, for 0 <= m < s: [ceil((s - m) / 2), floor((s + m) / 2) + 1).
void RunOf(std::int64_t s, std::int64_t m, std::int64_t& first, std::int64_t& end) {
  first = (s - m + 1) / 2;
  end = (s + m) / 2 + 1;
}

template <int kBytes>
void FillRun(std::uint8_t* row, std::int64_t x0, std::int64_t x1, std::int64_t width, const PixelValue& value) {
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, width);
  if (x0 >= x1) return;
  std::uint8_t* p = row + x0 * kBytes;
  const auto n = static_cast<std::size_t>(x1 - x0);
  if constexpr (kBytes == 1) {
    std::memset(p, value.Bytes[0], n);
  } else if constexpr (kBytes == 4) {
    std::uint32_t v;
    std::memcpy(&v, value.Bytes.data(), 4);
    for (std::size_t i = 0; i < n; ++i, p += 4) std::memcpy(p, &v, 4);
  } else {
    const std::uint8_t b = value.Bytes[0], g = value.Bytes[1], r = value.Bytes[2];
    for (std::size_t i = 0; i < n; ++i, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}

}  // namespace

PixelValue EncodeColour(Colour colour, int bytesPerPixel, std::uint8_t fourthByte) {
  PixelValue v;
  v.Bytes[0] = static_cast<std::uint8_t>(colour >> 16);  // blue
  v.Bytes[1] = static_cast<std::uint8_t>(colour >> 8);   // green
  v.Bytes[2] = static_cast<std::uint8_t>(colour);        // red
  v.Bytes[3] = bytesPerPixel == 4 ? fourthByte : 0;
  return v;
}

CircleRow MarkerRaster::Row(std::int32_t size, std::int64_t y) {
  CircleRow row;
  const std::int64_t s = size;
  const std::int64_t d = s - 1;
  if (d <= 0 || y < 1 || y >= s) return row;
  // In doubled units the centre lies at s (= left + right of the rectangle
  // [1, s)), and the pixel centre of row y at 2y + 1.
  const std::int64_t dy = 2 * y - s;
  const std::int64_t outer = d * d - dy * dy;
  if (outer < 0) return row;
  RunOf(s, ISqrt(outer), row.OuterLeft, row.OuterRight);
  const std::int64_t di = d - 4;
  if (di > 0) {
    const std::int64_t inner = di * di - dy * dy;
    if (inner >= 0) RunOf(s, ISqrt(inner), row.InnerLeft, row.InnerRight);
  }
  return row;
}

const CircleRow& MarkerRaster::CachedRow(std::int32_t size, std::int64_t y) {
  if (size != cachedSize_) {
    cachedRows_.resize(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) cachedRows_[static_cast<std::size_t>(i)] = Row(size, i);
    cachedSize_ = size;
  }
  return cachedRows_[static_cast<std::size_t>(y)];
}

namespace {

template <int kBytes>
void PaintRow(std::uint8_t* row, std::int64_t left, const CircleRow& r, std::int64_t width, const PixelValue& fill,
              const PixelValue& outline) {
  if (r.InnerLeft < r.InnerRight) {
    FillRun<kBytes>(row, left + r.OuterLeft, left + r.InnerLeft, width, outline);
    FillRun<kBytes>(row, left + r.InnerLeft, left + r.InnerRight, width, fill);
    FillRun<kBytes>(row, left + r.InnerRight, left + r.OuterRight, width, outline);
  } else {
    FillRun<kBytes>(row, left + r.OuterLeft, left + r.OuterRight, width, outline);
  }
}

}  // namespace

void MarkerRaster::Draw(const RasterTarget& target, std::int64_t left, std::int64_t top, std::int32_t size,
                        const PixelValue& fill, const PixelValue& outline) {
  if (size <= 1 || target.Pixels == nullptr || target.Width <= 0 || target.Height <= 0) return;
  // Painted pixels lie in rows and columns 1 .. size - 1 of the square.
  if (left + size <= 0 || left + 1 >= target.Width) return;
  const std::int64_t firstRow = std::max<std::int64_t>(1, -top);
  const std::int64_t endRow = std::min<std::int64_t>(size, std::int64_t{target.Height} - top);
  const bool cached = size <= kCachedSizeLimit;
  for (std::int64_t y = firstRow; y < endRow; ++y) {
    const CircleRow r = cached ? CachedRow(size, y) : Row(size, y);
    std::uint8_t* row = target.Pixels + (top + y) * target.Stride;
    switch (target.BytesPerPixel) {
      case 1:
        PaintRow<1>(row, left, r, target.Width, fill, outline);
        break;
      case 3:
        PaintRow<3>(row, left, r, target.Width, fill, outline);
        break;
      case 4:
        PaintRow<4>(row, left, r, target.Width, fill, outline);
        break;
      default:
        return;
    }
  }
}

}  // namespace punctara
