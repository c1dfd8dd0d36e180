// The marker rasteriser: per-row runs of the inscribed circle, clipped to the target.
#include "image/MarkerRaster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace punctara {

namespace {

// Rows of a band of the target when many markers are drawn: about 256 KB of
// pixels, so one band stays in cache while its markers are drawn.
constexpr std::int64_t kBandBytes = 256 * 1024;
constexpr std::int64_t kMinBandRows = 16;
// How many times over the markers' squares must cover a band before drawing
// it top-down with a record of painted pixels pays.
constexpr std::int64_t kOverlapToCover = 4;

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

// Columns [x0, x1) of a row, limited to [low, high), in one pixel value.
template <int kBytes>
void FillRun(std::uint8_t* row, std::int64_t x0, std::int64_t x1, std::int64_t low, std::int64_t high,
             const PixelValue& value) {
  x0 = std::max(x0, low);
  x1 = std::min(x1, high);
  if (x0 >= x1) return;
  std::uint8_t* p = row + x0 * kBytes;
  const auto n = static_cast<std::size_t>(x1 - x0);
  if constexpr (kBytes == 1) {
    std::memset(p, value.Bytes[0], n);
  } else {
    for (std::size_t i = 0; i < n; ++i, p += kBytes) std::memcpy(p, value.Bytes.data(), kBytes);
  }
}

// One row of a circle whose square starts at column left, limited to [low, high).
template <int kBytes>
void PaintRow(std::uint8_t* row, std::int64_t left, const CircleRow& r, std::int64_t low, std::int64_t high,
              const PixelValue& fill, const PixelValue& outline) {
  if (r.InnerLeft < r.InnerRight) {
    FillRun<kBytes>(row, left + r.OuterLeft, left + r.InnerLeft, low, high, outline);
    FillRun<kBytes>(row, left + r.InnerLeft, left + r.InnerRight, low, high, fill);
    FillRun<kBytes>(row, left + r.InnerRight, left + r.OuterRight, low, high, outline);
  } else {
    FillRun<kBytes>(row, left + r.OuterLeft, left + r.OuterRight, low, high, outline);
  }
}

void PaintRowAnyDepth(int bytes, std::uint8_t* row, std::int64_t left, const CircleRow& r, std::int64_t low,
                      std::int64_t high, const PixelValue& fill, const PixelValue& outline) {
  switch (bytes) {
    case 1:
      PaintRow<1>(row, left, r, low, high, fill, outline);
      break;
    case 3:
      PaintRow<3>(row, left, r, low, high, fill, outline);
      break;
    case 4:
      PaintRow<4>(row, left, r, low, high, fill, outline);
      break;
    default:
      break;
  }
}

// A copy of n > 0 bytes from a sprite row. Rows of common markers are short,
// where fixed-size moves (overlapping at the end) beat a call of memcpy.
inline void CopyRun(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

PixelValue EncodeColour(Colour colour, int bytesPerPixel, std::uint8_t fourthByte) {
  PixelValue v;
  v.Bytes[0] = BlueOf(colour);
  v.Bytes[1] = GreenOf(colour);
  v.Bytes[2] = RedOf(colour);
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

const CircleRow* MarkerRaster::RowsFor(std::int32_t size) {
  if (size > kCachedSizeLimit) return nullptr;
  if (size != cachedSize_) {
    cachedRows_.resize(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) cachedRows_[static_cast<std::size_t>(i)] = Row(size, i);
    cachedSize_ = size;
  }
  return cachedRows_.data();
}

const MarkerRaster::Sprite& MarkerRaster::SpriteFor(std::int32_t size, int bytesPerPixel, const PixelValue& fill,
                                                     const PixelValue& outline) {
  const std::uint64_t shape = static_cast<std::uint64_t>(static_cast<std::uint32_t>(size)) << 8 |
                              static_cast<std::uint8_t>(bytesPerPixel);
  std::uint32_t fillBits, outlineBits;
  std::memcpy(&fillBits, fill.Bytes.data(), 4);
  std::memcpy(&outlineBits, outline.Bytes.data(), 4);
  const std::uint64_t colours = std::uint64_t{fillBits} << 32 | outlineBits;
  const auto matches = [&](const Sprite& s) { return s.Shape == shape && s.Colours == colours; };
  if (lastSprite_ < sprites_.size() && matches(sprites_[lastSprite_])) return sprites_[lastSprite_];
  for (std::size_t i = 0; i < sprites_.size(); ++i)
    if (matches(sprites_[i])) return sprites_[lastSprite_ = i];
  if (sprites_.size() < kSpriteSlots) {
    sprites_.emplace_back();
    lastSprite_ = sprites_.size() - 1;
  } else {
    lastSprite_ = nextSlot_;
    nextSlot_ = (nextSlot_ + 1) % kSpriteSlots;
  }
  Sprite& sprite = sprites_[lastSprite_];
  sprite.Shape = shape;
  sprite.Colours = colours;
  const auto rowBytes = static_cast<std::size_t>(size) * static_cast<std::size_t>(bytesPerPixel);
  sprite.Pixels.assign(rowBytes * static_cast<std::size_t>(size), 0);
  const CircleRow* rows = RowsFor(size);
  for (std::int32_t y = 0; y < size; ++y)
    PaintRowAnyDepth(bytesPerPixel, sprite.Pixels.data() + static_cast<std::size_t>(y) * rowBytes, 0,
                     rows[static_cast<std::size_t>(y)], 0, size, fill, outline);
  return sprite;
}

std::int64_t MarkerRaster::Paint(const RasterTarget& target, std::int64_t left, std::int64_t top, std::int32_t size,
                                 const PixelValue& fill, const PixelValue& outline, std::uint64_t* cover,
                                 std::size_t wordsPerRow) {
  const int bytes = target.BytesPerPixel;
  if (size <= 1 || target.Pixels == nullptr || target.Width <= 0 || target.Height <= 0) return 0;
  if (bytes != 1 && bytes != 3 && bytes != 4) return 0;
  // Painted pixels lie in rows and columns 1 .. size - 1 of the square.
  if (left + size <= 0 || left + 1 >= target.Width) return 0;
  const std::int64_t firstRow = std::max<std::int64_t>(1, -top);
  const std::int64_t endRow = std::min<std::int64_t>(size, std::int64_t{target.Height} - top);
  if (firstRow >= endRow) return 0;

  const Sprite* sprite = size <= kSpriteLimit ? &SpriteFor(size, bytes, fill, outline) : nullptr;
  const CircleRow* rows = RowsFor(size);
  if (sprite != nullptr && cover == nullptr) {
    // The common case: one copy per row.
    for (std::int64_t y = firstRow; y < endRow; ++y) {
      const std::int64_t x0 = std::max<std::int64_t>(left + rows[y].OuterLeft, 0);
      const std::int64_t x1 = std::min<std::int64_t>(left + rows[y].OuterRight, target.Width);
      if (x0 < x1)
        CopyRun(target.Pixels + (top + y) * target.Stride + x0 * bytes,
                sprite->Pixels.data() + (y * size + (x0 - left)) * bytes, static_cast<std::size_t>((x1 - x0) * bytes));
    }
    return 0;
  }
  std::int64_t painted = 0;
  for (std::int64_t y = firstRow; y < endRow; ++y) {
    const CircleRow r = rows != nullptr ? rows[y] : Row(size, y);
    const std::int64_t x0 = std::max<std::int64_t>(left + r.OuterLeft, 0);
    const std::int64_t x1 = std::min<std::int64_t>(left + r.OuterRight, target.Width);
    if (x0 >= x1) continue;
    std::uint8_t* out = target.Pixels + (top + y) * target.Stride;
    // Each row of the circle is one run: copy a part of it from the sprite,
    // or paint it run by run for sizes too large for a sprite.
    const auto paint = [&](std::int64_t a, std::int64_t b) {
      if (sprite != nullptr)
        CopyRun(out + a * bytes, sprite->Pixels.data() + (y * size + (a - left)) * bytes,
                static_cast<std::size_t>((b - a) * bytes));
      else
        PaintRowAnyDepth(bytes, out, left, r, a, b, fill, outline);
    };
    if (cover == nullptr) {
      paint(x0, x1);
      continue;
    }
    std::uint64_t* rowCover = cover + static_cast<std::size_t>(top + y) * wordsPerRow;
    for (std::int64_t word = x0 >> 6; word <= (x1 - 1) >> 6; ++word) {
      const std::int64_t base = word * 64;
      std::uint64_t range = ~std::uint64_t{0};
      if (x0 > base) range &= range << (x0 - base);
      if (x1 < base + 64) range &= ~std::uint64_t{0} >> (base + 64 - x1);
      std::uint64_t open = range & ~rowCover[word];
      if (open == 0) continue;
      rowCover[word] |= open;
      while (open != 0) {
        const int start = std::countr_zero(open);
        const int length = std::countr_one(open >> start);
        paint(base + start, base + start + length);
        painted += length;
        open = start + length >= 64 ? 0 : open & (~std::uint64_t{0} << (start + length));
      }
    }
  }
  return painted;
}

void MarkerRaster::Draw(const RasterTarget& target, std::int64_t left, std::int64_t top, std::int32_t size,
                        const PixelValue& fill, const PixelValue& outline) {
  Paint(target, left, top, size, fill, outline, nullptr, 0);
}

void MarkerRaster::DrawAll(const RasterTarget& target, std::span<const Marker> markers, std::int64_t offsetX,
                           std::int64_t offsetY, const std::function<PixelValue(Colour)>& fillOf,
                           const PixelValue& outline) {
  if (target.Pixels == nullptr || target.Width <= 0 || target.Height <= 0 || markers.empty()) return;
  // The pixel values of the few fill colours in use, looked up once each.
  std::array<std::pair<Colour, PixelValue>, 8> fills;
  std::size_t fillCount = 0;
  const auto fillFor = [&](Colour colour) -> const PixelValue& {
    for (std::size_t i = 0; i < fillCount; ++i)
      if (fills[i].first == colour) return fills[i].second;
    const std::size_t slot = fillCount < fills.size() ? fillCount++ : fills.size() - 1;
    fills[slot] = {colour, fillOf(colour)};
    return fills[slot].second;
  };

  // Bands at least as tall as the largest marker, so a marker meets at most two.
  std::int64_t largest = 0;
  for (const Marker& m : markers) largest = std::max<std::int64_t>(largest, m.Width);
  const std::int64_t stride = std::max<std::int64_t>(1, target.Stride);
  const std::int64_t bandRows = std::min<std::int64_t>(std::max({kMinBandRows, largest, kBandBytes / stride}),
                                                       target.Height);
  const std::int64_t bands = (target.Height + bandRows - 1) / bandRows;

  // Painted rows of a marker: top + 1 .. top + size - 1. Sort the markers into
  // the bands they meet, keeping table order within each band.
  const auto bandRange = [&](const Marker& m, std::int64_t& first, std::int64_t& last) {
    if (m.Width <= 1) return false;
    const std::int64_t top = m.Top + offsetY;
    const std::int64_t y0 = std::max<std::int64_t>(top + 1, 0);
    const std::int64_t y1 = std::min<std::int64_t>(top + m.Width, target.Height);
    const std::int64_t left = m.Left + offsetX;
    if (y0 >= y1 || left + m.Width <= 0 || left + 1 >= target.Width) return false;
    first = y0 / bandRows;
    last = (y1 - 1) / bandRows;
    return true;
  };
  bandStart_.assign(static_cast<std::size_t>(bands) + 1, 0);
  std::int64_t first = 0, last = 0;
  for (const Marker& m : markers)
    if (bandRange(m, first, last))
      for (std::int64_t b = first; b <= last; ++b) ++bandStart_[static_cast<std::size_t>(b) + 1];
  for (std::size_t b = 1; b < bandStart_.size(); ++b) bandStart_[b] += bandStart_[b - 1];
  bandEntries_.resize(bandStart_.back());
  std::vector<std::uint32_t> next(bandStart_.begin(), bandStart_.end() - 1);
  for (const Marker& m : markers) {
    if (!bandRange(m, first, last)) continue;
    for (std::int64_t b = first; b <= last; ++b)
      bandEntries_[next[static_cast<std::size_t>(b)]++] =
          BandEntry{m.Left + offsetX, m.Top + offsetY - b * bandRows, m.Width, m.FillColour};
  }

  const auto wordsPerRow = static_cast<std::size_t>((std::int64_t{target.Width} + 63) / 64);
  for (std::int64_t b = 0; b < bands; ++b) {
    const std::uint32_t begin = bandStart_[static_cast<std::size_t>(b)];
    std::uint32_t end = bandStart_[static_cast<std::size_t>(b) + 1];
    if (begin == end) continue;
    const std::int64_t y0 = b * bandRows;
    const RasterTarget band{target.Pixels + y0 * target.Stride, target.Stride, target.Width,
                            static_cast<std::int32_t>(std::min<std::int64_t>(bandRows, target.Height - y0)),
                            target.BytesPerPixel};
    // Markers that together cover the band only once or twice are simply
    // drawn in table order. Where they pile up, go from the highest position
    // down and give each pixel only the first marker that reaches it.
    const std::int64_t area = std::int64_t{band.Width} * band.Height;
    std::int64_t squares = 0;
    for (std::uint32_t k = begin; k < end && squares <= kOverlapToCover * area; ++k) {
      const BandEntry& e = bandEntries_[k];
      const std::int64_t w = std::min<std::int64_t>(e.Left + e.Size, band.Width) - std::max<std::int64_t>(e.Left, 0);
      const std::int64_t h = std::min<std::int64_t>(e.Top + e.Size, band.Height) - std::max<std::int64_t>(e.Top, 0);
      squares += w * h;
    }
    if (squares <= kOverlapToCover * area) {
      for (std::uint32_t k = begin; k < end; ++k) {
        const BandEntry& e = bandEntries_[k];
        Paint(band, e.Left, e.Top, e.Size, fillFor(e.Fill), outline, nullptr, 0);
      }
      continue;
    }
    cover_.assign(wordsPerRow * static_cast<std::size_t>(band.Height), 0);
    std::int64_t unpainted = area;
    while (end > begin && unpainted > 0) {
      const BandEntry& e = bandEntries_[--end];
      unpainted -= Paint(band, e.Left, e.Top, e.Size, fillFor(e.Fill), outline, cover_.data(), wordsPerRow);
    }
  }
}

}  // namespace punctara
