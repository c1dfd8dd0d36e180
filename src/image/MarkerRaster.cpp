// The marker rasteriser: per-row runs of the inscribed circle, clipped to the target.
#include "image/MarkerRaster.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace punctara {

namespace {

// Rows of a band of the target when many markers are drawn: about 256 KB of
// pixels, so one band stays in cache while its markers are drawn.
constexpr std::int64_t kBandBytes = 256 * 1024;
constexpr std::int64_t kMinBandRows = 16;
// How many times over the markers' squares must cover a band before drawing
// it top-down with a record of painted pixels pays.
constexpr std::int64_t kOverlapToCover = 4;
// Targets up to this size are small enough to draw into without bands.
constexpr std::int64_t kDirectBytes = 4 * kBandBytes;
// Zoomed markers up to this many screen pixels wide are painted pixel by pixel.
constexpr std::int64_t kSmallSpan = 12;
// Rows of a ringed sprite at least this long paint in runs that branches
// predict well; shorter ones are painted without branches.
constexpr std::int64_t kLongSpriteRow = 6;
// Phase sprites of a reduced view are made for up to this many pixels in all.
constexpr std::int64_t kPhaseSpritePixels = std::int64_t{1} << 20;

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

// Calls paint with the pixel size as a compile-time constant, so every
// depth gets its own unrolled copy of the painting loops; other sizes paint
// nothing (and give a value-initialised result).
template <class Paint>
auto WithPixelBytes(int bytes, Paint paint) {
  switch (bytes) {
    case 1: return paint(std::integral_constant<int, 1>{});
    case 3: return paint(std::integral_constant<int, 3>{});
    case 4: return paint(std::integral_constant<int, 4>{});
    default: return decltype(paint(std::integral_constant<int, 4>{}))();
  }
}

void PaintRowAnyDepth(int bytes, std::uint8_t* row, std::int64_t left, const CircleRow& r, std::int64_t low,
                      std::int64_t high, const PixelValue& fill, const PixelValue& outline) {
  WithPixelBytes(bytes, [&](auto depth) { PaintRow<decltype(depth)::value>(row, left, r, low, high, fill, outline); });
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

// Calls paint(a, b) for every run of columns in [x0, x1) whose bit in the
// row's cover is clear, setting those bits; returns how many columns it gave.
template <class PaintRun>
std::int64_t PaintUncovered(std::uint64_t* rowCover, std::int64_t x0, std::int64_t x1, PaintRun paint) {
  std::int64_t painted = 0;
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
  return painted;
}

// Columns [x0, x1) of a row that a zoomed circle row paints: outline, except
// [fillFrom, fillTo), which takes the fill.
template <int kBytes>
void PaintZoomedSpan(std::uint8_t* row, std::int64_t x0, std::int64_t x1, std::int64_t fillFrom, std::int64_t fillTo,
                     const PixelValue& fill, const PixelValue& outline) {
  FillRun<kBytes>(row, x0, std::min(x1, fillFrom), x0, x1, outline);
  FillRun<kBytes>(row, fillFrom, fillTo, x0, x1, fill);
  FillRun<kBytes>(row, std::max(x0, fillTo), x1, x0, x1, outline);
}

void PaintZoomedSpanAnyDepth(int bytes, std::uint8_t* row, std::int64_t x0, std::int64_t x1, std::int64_t fillFrom,
                             std::int64_t fillTo, const PixelValue& fill, const PixelValue& outline) {
  WithPixelBytes(bytes, [&](auto depth) {
    PaintZoomedSpan<decltype(depth)::value>(row, x0, x1, fillFrom, fillTo, fill, outline);
  });
}

// A zoomed marker only a few screen pixels wide (as below 100 %), pixel by
// pixel: each takes the circle's colour at the image pixel it samples.
template <int kBytes, class HoleOfRow>
std::int64_t PaintSmall(const RasterTarget& band, std::int64_t bandTop, std::int64_t firstRow, std::int64_t endRow,
                        std::int64_t firstColumn, std::int64_t endColumn, std::int64_t left, std::int64_t top,
                        std::int32_t size, const CircleRow* table, const ZoomAxis& columns, const ZoomAxis& rows,
                        const PixelValue& fill, const PixelValue& outline, std::uint64_t* cover,
                        std::size_t wordsPerRow, HoleOfRow holeOf) {
  std::int64_t painted = 0;
  for (std::int64_t y = firstRow; y < endRow; ++y) {
    const std::int64_t imageRow = rows.ImageAt(static_cast<std::int32_t>(y)) - top;
    const CircleRow r = table != nullptr ? table[imageRow] : MarkerRaster::Row(size, imageRow);
    const auto [holeLeft, holeRight] = holeOf(imageRow);
    std::uint8_t* out = band.Pixels + (y - bandTop) * band.Stride;
    std::uint64_t* rowCover = cover != nullptr ? cover + static_cast<std::size_t>(y - bandTop) * wordsPerRow : nullptr;
    for (std::int64_t x = firstColumn; x < endColumn; ++x) {
      const std::int64_t column = columns.ImageAt(static_cast<std::int32_t>(x)) - left;
      if (column < r.OuterLeft || column >= r.OuterRight) continue;
      if (column >= holeLeft && column < holeRight) continue;
      if (rowCover != nullptr) {
        const std::uint64_t bit = std::uint64_t{1} << (x & 63);
        if ((rowCover[x >> 6] & bit) != 0) continue;
        rowCover[x >> 6] |= bit;
        ++painted;
      }
      const PixelValue& value = column >= r.InnerLeft && column < r.InnerRight ? fill : outline;
      std::memcpy(out + x * kBytes, value.Bytes.data(), kBytes);
    }
  }
  return painted;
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

CircleRow MarkerRaster::Row(std::int32_t size, std::int64_t y) { return Row(size, y, MarkerStyle::Standard); }

CircleRow MarkerRaster::Row(std::int32_t size, std::int64_t y, MarkerStyle style) {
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
  // The fill's circle is 4 pixels narrower than the outer one (an outline
  // 2 pixels wide). The contrast style's small markers, which would have no
  // fill, keep an outline 1 pixel wide at sizes 4 and 5 and none below.
  std::int64_t di = d - 4;
  if (style == MarkerStyle::Contrast && s >= 2 && s <= 5) di = s >= 4 ? d - 2 : d;
  if (di > 0) {
    const std::int64_t inner = di * di - dy * dy;
    if (inner >= 0) RunOf(s, ISqrt(inner), row.InnerLeft, row.InnerRight);
  }
  return row;
}

const CircleRow* MarkerRaster::RowsFor(std::int32_t size) {
  if (size > kCachedSizeLimit) return nullptr;
  if (size != cachedSize_ || style_ != cachedStyle_) {
    cachedRows_.resize(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) cachedRows_[static_cast<std::size_t>(i)] = Row(size, i, style_);
    cachedSize_ = size;
    cachedStyle_ = style_;
  }
  return cachedRows_.data();
}

MarkerRaster::Hole MarkerRaster::HoleOf(std::int32_t size, std::int64_t y) {
  // The ring's marker is 2 pixels smaller and starts a pixel further in.
  const std::int32_t inner = size - 2;
  const std::int64_t row = y - 1;
  if (inner <= 1 || row < 1 || row >= inner) return {};
  CircleRow r;
  if (inner <= kCachedSizeLimit) {
    if (holeSize_ != inner) {
      holeRows_.resize(static_cast<std::size_t>(inner));
      for (std::int32_t i = 0; i < inner; ++i) holeRows_[static_cast<std::size_t>(i)] = Row(inner, i);
      holeSize_ = inner;
    }
    r = holeRows_[static_cast<std::size_t>(row)];
  } else {
    r = Row(inner, row);
  }
  if (r.OuterLeft >= r.OuterRight) return {};
  return {1 + r.OuterLeft, 1 + r.OuterRight};
}

const MarkerRaster::Sprite& MarkerRaster::SpriteFor(std::int32_t size, int bytesPerPixel, const PixelValue& fill,
                                                    const PixelValue& outline) {
  const std::uint64_t shape = static_cast<std::uint64_t>(style_) << 56 |
                              static_cast<std::uint64_t>(static_cast<std::uint32_t>(size)) << 8 |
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
      const auto copy = [&](std::int64_t a, std::int64_t b) {
        CopyRun(target.Pixels + (top + y) * target.Stride + a * bytes,
                sprite->Pixels.data() + (y * size + (a - left)) * bytes, static_cast<std::size_t>((b - a) * bytes));
      };
      if (x0 < x1) EachPaintedRun(size, y, left, x0, x1, copy);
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
      EachPaintedRun(size, y, left, x0, x1, paint);
      continue;
    }
    EachPaintedRun(size, y, left, x0, x1, [&](std::int64_t a, std::int64_t b) {
      painted += PaintUncovered(cover + static_cast<std::size_t>(top + y) * wordsPerRow, a, b, paint);
    });
  }
  return painted;
}

void MarkerRaster::DropOldPhaseSprites() {
  // Sprites of earlier paints beyond the few most recent go.
  if (phaseSprites_.size() > kSpriteSlots)
    phaseSprites_.erase(phaseSprites_.begin(), phaseSprites_.end() - static_cast<std::ptrdiff_t>(kSpriteSlots));
}

bool MarkerRaster::PhaseSpriteFits(std::int64_t square, std::int64_t step) {
  if (square > kCachedSizeLimit || step < 2) return false;
  const std::int64_t across = square / step + 1;
  return across * across * step * step <= kPhaseSpritePixels;
}

const MarkerRaster::PhaseSprite* MarkerRaster::PhaseSpriteFor(std::int32_t size, std::int64_t step,
                                                              const PixelValue& fill, const PixelValue& outline,
                                                              const PixelValue* ring) {
  const bool ringed = ring != nullptr;
  // A ringed sprite spans the ring's square.
  const std::int64_t square = ringed ? std::int64_t{size} + 2 : size;
  if (!PhaseSpriteFits(square, step)) return nullptr;
  std::uint32_t fillBits, outlineBits, ringBits = 0;
  std::memcpy(&fillBits, fill.Bytes.data(), 4);
  std::memcpy(&outlineBits, outline.Bytes.data(), 4);
  if (ringed) std::memcpy(&ringBits, ring->Bytes.data(), 4);
  const std::uint64_t colours = std::uint64_t{fillBits} << 32 | outlineBits;
  for (const auto& p : phaseSprites_)
    if (p->Size == size && p->Step == step && p->Style == style_ && p->Hollow == hollow_ && p->Ringed == ringed &&
        p->Colours == colours && p->RingColour == ringBits)
      return p.get();
  phaseSprites_.push_back(std::make_unique<PhaseSprite>());
  PhaseSprite& sprite = *phaseSprites_.back();
  sprite.Size = size;
  sprite.Step = step;
  sprite.Style = style_;
  sprite.Hollow = hollow_;
  sprite.Ringed = ringed;
  sprite.Colours = colours;
  sprite.RingColour = ringBits;
  const CircleRow* rows = ringed ? nullptr : RowsFor(size);
  for (std::int64_t oy = 1; oy <= step; ++oy)
    for (std::int64_t ox = 1; ox <= step; ++ox) {
      const std::int64_t height = oy < square ? (square - 1 - oy) / step + 1 : 0;
      const std::int64_t width = ox < square ? (square - 1 - ox) / step + 1 : 0;
      sprite.Start.push_back(sprite.Pixels.size());
      sprite.Columns.push_back(width);
      const std::size_t first = sprite.Painted.size();
      for (std::int64_t i = 0; i < height; ++i) {
        const std::int64_t y = oy + i * step;
        if (ringed) {
          // Row y of the ring's square is row y - 1 of its marker's, which
          // starts a column further in.
          const CircleRow r = Row(size, y - 1, style_);
          const CircleRow outer = Row(static_cast<std::int32_t>(square), y);
          for (std::int64_t j = 0; j < width; ++j) {
            const std::int64_t x = ox + j * step;
            const std::int64_t column = x - 1;
            std::uint8_t kind = 0;
            std::uint32_t pixel = ringBits;
            if (column >= r.OuterLeft && column < r.OuterRight) {
              kind = kMarkerPixel;
              pixel = column >= r.InnerLeft && column < r.InnerRight ? fillBits : outlineBits;
            } else if (x >= outer.OuterLeft && x < outer.OuterRight) {
              kind = kRingPixel;
            }
            sprite.Pixels.push_back(pixel);
            sprite.Painted.push_back(kind);
          }
          continue;
        }
        const CircleRow& r = rows[y];
        const Hole hole = hollow_ ? HoleOf(size, y) : Hole{};
        for (std::int64_t j = 0; j < width; ++j) {
          const std::int64_t x = ox + j * step;
          const bool inner = x >= r.InnerLeft && x < r.InnerRight;
          sprite.Pixels.push_back(inner ? fillBits : outlineBits);
          const bool inHole = x >= hole.Left && x < hole.Right;
          sprite.Painted.push_back(x >= r.OuterLeft && x < r.OuterRight && !inHole ? 1 : 0);
        }
      }
      sprite.Paints.push_back(std::find_if(sprite.Painted.begin() + static_cast<std::ptrdiff_t>(first),
                                           sprite.Painted.end(),
                                           [](std::uint8_t k) { return k != 0; }) != sprite.Painted.end());
    }
  return &sprite;
}

void MarkerRaster::PaintPhaseSprite(const RasterTarget& band, std::int64_t bandTop, const PhaseSprite& sprite,
                                    std::int64_t left, std::int64_t top, std::int64_t firstRow, std::int64_t endRow,
                                    std::int64_t firstColumn, std::int64_t endColumn, const ZoomAxis& columns,
                                    const ZoomAxis& rows) {
  // The first image column and row shown, and the phase they belong to.
  const std::int64_t d = sprite.Step;
  const std::int64_t firstX = columns.ImageAt(static_cast<std::int32_t>(firstColumn)) - left;
  const std::int64_t firstY = rows.ImageAt(static_cast<std::int32_t>(firstRow)) - top;
  const std::int64_t ox = firstX <= d ? firstX : (firstX - 1) % d + 1;
  const std::int64_t oy = firstY <= d ? firstY : (firstY - 1) % d + 1;
  const auto phase = static_cast<std::size_t>((oy - 1) * d + (ox - 1));
  if (sprite.Paints[phase] == 0) return;
  const std::int64_t width = sprite.Columns[phase];
  std::size_t at = sprite.Start[phase] + static_cast<std::size_t>((firstY - oy) / d * width + (firstX - ox) / d);
  const auto count = static_cast<std::size_t>(endColumn - firstColumn);
  for (std::int64_t y = firstRow; y < endRow; ++y, at += static_cast<std::size_t>(width)) {
    std::uint8_t* out = band.Pixels + (y - bandTop) * band.Stride + firstColumn * 4;
    const std::uint8_t* painted = sprite.Painted.data() + at;
    const std::uint32_t* pixels = sprite.Pixels.data() + at;
    for (std::size_t k = 0; k < count; ++k)
      if (painted[k] != 0) std::memcpy(out + 4 * k, pixels + k, 4);
  }
}

void MarkerRaster::PaintRingedSprite(const RasterTarget& target, const PhaseSprite& sprite, std::int64_t left,
                                     std::int64_t top, std::int64_t firstRow, std::int64_t endRow,
                                     std::int64_t firstColumn, std::int64_t endColumn, const ZoomAxis& columns,
                                     const ZoomAxis& rows, std::uint8_t* covered) {
  // The first image column and row shown, and the phase they belong to; only
  // a sprite cut by the view's edge needs a division for them.
  const std::int64_t d = sprite.Step;
  std::int64_t ox = columns.ImageAt(static_cast<std::int32_t>(firstColumn)) - left, skipColumns = 0;
  std::int64_t oy = rows.ImageAt(static_cast<std::int32_t>(firstRow)) - top, skipRows = 0;
  if (ox > d) {
    skipColumns = (ox - 1) / d;
    ox -= skipColumns * d;
  }
  if (oy > d) {
    skipRows = (oy - 1) / d;
    oy -= skipRows * d;
  }
  const auto phase = static_cast<std::size_t>((oy - 1) * d + (ox - 1));
  if (sprite.Paints[phase] == 0) return;
  const std::int64_t width = sprite.Columns[phase];
  const std::size_t at = sprite.Start[phase] + static_cast<std::size_t>(skipRows * width + skipColumns);
  const auto count = static_cast<std::size_t>(endColumn - firstColumn);
  // Held apart from the structures, which the byte stores below could alias.
  const std::ptrdiff_t stride = target.Stride, markStride = target.Width;
  std::uint8_t* out = target.Pixels + firstRow * stride + firstColumn * 4;
  std::uint8_t* mark = covered + firstRow * markStride + firstColumn;
  const std::uint8_t* painted = sprite.Painted.data() + at;
  const std::uint32_t* pixels = sprite.Pixels.data() + at;
  for (std::int64_t y = firstRow; y < endRow;
       ++y, out += stride, mark += markStride, painted += width, pixels += width) {
    // A marker's pixel always shows, and marks what it covers; a ring's
    // only where no marker has painted (a later marker paints over it anyway).
    if (width >= kLongSpriteRow) {
      for (std::size_t k = 0; k < count; ++k) {
        if (painted[k] == kMarkerPixel) {
          std::memcpy(out + 4 * k, pixels + k, 4);
          mark[k] = 1;
        } else if (painted[k] == kRingPixel && mark[k] == 0) {
          std::memcpy(out + 4 * k, pixels + k, 4);
        }
      }
      continue;
    }
    // The few pixels of a short row would mostly mispredict a branch. A
    // marker's pixel (2) shows over any mark, a ring's (1) over none.
    static_assert(kMarkerPixel == 2 && kRingPixel == 1);
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint8_t kind = painted[k];
      const std::uint8_t marked = mark[k];
      std::uint32_t pixel;
      std::memcpy(&pixel, out + 4 * k, 4);
      const std::uint32_t shows = 0u - static_cast<std::uint32_t>(kind > marked);
      pixel = (pixel & ~shows) | (pixels[k] & shows);
      std::memcpy(out + 4 * k, &pixel, 4);
      mark[k] = static_cast<std::uint8_t>(marked | kind >> 1);
    }
  }
}

bool MarkerRaster::DrawReduced(const RasterTarget& target, std::span<const Marker> markers, const ZoomAxis& columns,
                               const ZoomAxis& rows, const std::function<PixelValue(Colour)>& fillOf,
                               const PixelValue& outline) {
  const Zoom& zoom = columns.Scale();
  if (target.BytesPerPixel != 4 || zoom.Numerator() != 1 || zoom.Denominator() < 2 ||
      target.Height * target.Stride > kDirectBytes)
    return false;
  const std::int64_t firstX = columns.First(), lastX = columns.Last(), firstY = rows.First(), lastY = rows.Last();
  const auto visible = [&](const Marker& m) {
    return m.Width > 1 && std::int64_t{m.Left} + m.Width > firstX && std::int64_t{m.Left} + 1 <= lastX &&
           std::int64_t{m.Top} + m.Width > firstY && std::int64_t{m.Top} + 1 <= lastY;
  };
  // Straight drawing pays only where the markers in view cover the target a
  // few times over at most.
  std::int64_t count = 0;
  std::int32_t largest = 0;
  for (const Marker& m : markers)
    if (visible(m)) {
      ++count;
      largest = std::max(largest, m.Width);
    }
  const std::int64_t span = zoom.ScreenOf(largest) + 1;
  if (count * std::min<std::int64_t>(span, target.Width) * std::min<std::int64_t>(span, target.Height) >
      kOverlapToCover * std::int64_t{target.Width} * target.Height)
    return false;

  // The sprites of the few sizes and colours in use, looked up once each.
  struct Entry {
    std::int32_t Size;
    Colour Fill;
    const PhaseSprite* Sprite;
    PixelValue Value;
  };
  std::array<Entry, 8> entries;
  std::size_t entryCount = 0, next = 0;
  for (const Marker& m : markers) {
    if (!visible(m)) continue;
    const std::int64_t x0 = columns.ViewStart(std::int64_t{m.Left} + 1);
    const std::int64_t x1 = columns.ViewStart(std::int64_t{m.Left} + m.Width);
    const std::int64_t y0 = rows.ViewStart(std::int64_t{m.Top} + 1);
    const std::int64_t y1 = rows.ViewStart(std::int64_t{m.Top} + m.Width);
    if (x0 >= x1 || y0 >= y1) continue;
    const Entry* entry = nullptr;
    for (std::size_t i = 0; i < entryCount; ++i)
      if (entries[i].Size == m.Width && entries[i].Fill == m.FillColour) entry = &entries[i];
    if (entry == nullptr) {
      const std::size_t slot = entryCount < entries.size() ? entryCount++ : next++ % entries.size();
      const PixelValue value = fillOf(m.FillColour);
      entries[slot] = {m.Width, m.FillColour, PhaseSpriteFor(m.Width, zoom.Denominator(), value, outline), value};
      entry = &entries[slot];
    }
    if (entry->Sprite != nullptr)
      PaintPhaseSprite(target, 0, *entry->Sprite, m.Left, m.Top, y0, y1, x0, x1, columns, rows);
    else
      PaintZoomed(target, 0, m.Left, m.Top, m.Width, columns, rows, entry->Value, outline, nullptr, 0);
  }
  return true;
}

bool MarkerRaster::DrawReducedRinged(const RasterTarget& target, std::span<const Marker> markers,
                                     const ZoomAxis& columns, const ZoomAxis& rows,
                                     const std::function<PixelValue(Colour)>& fillOf, const PixelValue& outline,
                                     const PixelValue& ring) {
  const Zoom& zoom = columns.Scale();
  if (target.BytesPerPixel != 4 || zoom.Numerator() != 1 || zoom.Denominator() < 2 ||
      target.Height * target.Stride > kDirectBytes)
    return false;
  // A marker and its ring paint image pixels Left .. Left + size of the
  // ring's square, which starts a pixel before the marker's.
  const std::int64_t firstX = columns.First(), lastX = columns.Last(), firstY = rows.First(), lastY = rows.Last();
  // The markers in view, picked once (without branches, which a view of a
  // part of the table would often mispredict): the pass that paints goes
  // over those alone.
  near_.resize(markers.size());
  std::size_t visibleCount = 0;
  std::int32_t largest = 0;
  bool unringed = false;
  for (const Marker& m : markers) {
    const std::int64_t left = m.Left, top = m.Top, size = m.Width;
    const bool visible =
        (size > 1) & (left + size + 1 > firstX) & (left <= lastX) & (top + size + 1 > firstY) & (top <= lastY);
    if (!visible) continue;
    near_[visibleCount++] = m;
    largest = std::max(largest, m.Width);
    // A marker whose ring cannot be placed within 32 bits has none.
    unringed |= (size > INT32_MAX - 2) | (left == INT32_MIN) | (top == INT32_MIN);
  }
  // Such rare tables take the general way.
  if (unringed) return false;
  const auto count = static_cast<std::int64_t>(visibleCount);
  const std::int64_t square = std::int64_t{largest} + 2;
  if (!PhaseSpriteFits(square, zoom.Denominator())) return false;
  const std::int64_t span = zoom.ScreenOf(square) + 1;
  if (count * std::min<std::int64_t>(span, target.Width) * std::min<std::int64_t>(span, target.Height) >
      kOverlapToCover * std::int64_t{target.Width} * target.Height)
    return false;

  covered_.assign(static_cast<std::size_t>(target.Width) * static_cast<std::size_t>(target.Height), 0);
  // The sprites of the few sizes and colours in use, found by a hash of
  // both: the classes of neighbouring markers follow no order a search
  // could exploit.
  struct Entry {
    std::int32_t Size = 0;  // 0: none yet
    Colour Fill = 0;
    const PhaseSprite* Sprite = nullptr;
  };
  std::array<Entry, 16> entries{};
  for (const Marker& m : std::span(near_).first(visibleCount)) {
    const std::int64_t x0 = columns.ViewStart(m.Left);
    const std::int64_t x1 = columns.ViewStart(std::int64_t{m.Left} + m.Width + 1);
    const std::int64_t y0 = rows.ViewStart(m.Top);
    const std::int64_t y1 = rows.ViewStart(std::int64_t{m.Top} + m.Width + 1);
    if (x0 >= x1 || y0 >= y1) continue;
    const std::uint32_t hash = (m.FillColour * 0x9E3779B1u) ^ (static_cast<std::uint32_t>(m.Width) * 0x85EBCA77u);
    Entry& entry = entries[hash >> 28];
    if (entry.Size != m.Width || entry.Fill != m.FillColour)
      entry = {m.Width, m.FillColour,
               PhaseSpriteFor(m.Width, zoom.Denominator(), fillOf(m.FillColour), outline, &ring)};
    PaintRingedSprite(target, *entry.Sprite, std::int64_t{m.Left} - 1, std::int64_t{m.Top} - 1, y0, y1, x0, x1, columns,
                      rows, covered_.data());
  }
  return true;
}

std::int64_t MarkerRaster::PaintZoomed(const RasterTarget& band, std::int64_t bandTop, std::int64_t left,
                                       std::int64_t top, std::int32_t size, const ZoomAxis& columns,
                                       const ZoomAxis& rows, const PixelValue& fill, const PixelValue& outline,
                                       std::uint64_t* cover, std::size_t wordsPerRow) {
  const int bytes = band.BytesPerPixel;
  if (size <= 1 || (bytes != 1 && bytes != 3 && bytes != 4)) return 0;
  // The target rows showing image rows top + 1 .. top + size - 1, within the band.
  const std::int64_t firstRow = std::max(rows.ViewStart(top + 1), bandTop);
  const std::int64_t endRow = std::min(rows.ViewStart(top + size), bandTop + band.Height);
  const CircleRow* table = RowsFor(size);
  const std::int64_t firstColumn = columns.ViewStart(left + 1);
  const std::int64_t endColumn = columns.ViewStart(left + size);
  if (firstRow >= endRow || firstColumn >= endColumn) return 0;
  const Zoom& zoom = columns.Scale();
  if (cover == nullptr && bytes == 4 && zoom.Numerator() == 1) {
    if (const PhaseSprite* sprite = PhaseSpriteFor(size, zoom.Denominator(), fill, outline)) {
      PaintPhaseSprite(band, bandTop, *sprite, left, top, firstRow, endRow, firstColumn, endColumn, columns, rows);
      return 0;
    }
  }
  if (endColumn - firstColumn <= kSmallSpan)
    return WithPixelBytes(bytes, [&](auto depth) {
      return PaintSmall<decltype(depth)::value>(band, bandTop, firstRow, endRow, firstColumn, endColumn, left, top,
                                                size, table, columns, rows, fill, outline, cover, wordsPerRow,
                                                [&](std::int64_t imageRow) {
                                                  const Hole h = hollow_ ? HoleOf(size, imageRow) : Hole{};
                                                  return std::pair{h.Left, h.Right};
                                                });
    });
  std::int64_t painted = 0;
  for (std::int64_t y = firstRow; y < endRow; ++y) {
    const std::int64_t imageRow = rows.ImageAt(static_cast<std::int32_t>(y)) - top;
    const CircleRow r = table != nullptr ? table[imageRow] : Row(size, imageRow);
    const std::int64_t x0 = columns.ViewStart(left + r.OuterLeft);
    const std::int64_t x1 = columns.ViewStart(left + r.OuterRight);
    if (x0 >= x1) continue;
    // Without a fill the whole run is outline.
    std::int64_t fillFrom = x1, fillTo = x1;
    if (r.InnerLeft < r.InnerRight) {
      fillFrom = columns.ViewStart(left + r.InnerLeft);
      fillTo = columns.ViewStart(left + r.InnerRight);
    }
    std::uint8_t* out = band.Pixels + (y - bandTop) * band.Stride;
    const auto paint = [&](std::int64_t a, std::int64_t b) {
      PaintZoomedSpanAnyDepth(bytes, out, a, b, fillFrom, fillTo, fill, outline);
    };
    // A ring's hole, in target columns.
    std::int64_t holeFrom = x0, holeTo = x0;
    if (hollow_) {
      const Hole h = HoleOf(size, imageRow);
      if (h.Left < h.Right) {
        holeFrom = columns.ViewStart(left + h.Left);
        holeTo = columns.ViewStart(left + h.Right);
      }
    }
    const auto each = [&](std::int64_t a, std::int64_t b) {
      if (cover == nullptr)
        paint(a, b);
      else
        painted += PaintUncovered(cover + static_cast<std::size_t>(y - bandTop) * wordsPerRow, a, b, paint);
    };
    if (holeFrom >= holeTo) {
      each(x0, x1);
    } else {
      if (x0 < std::min(x1, holeFrom)) each(x0, std::min(x1, holeFrom));
      if (std::max(x0, holeTo) < x1) each(std::max(x0, holeTo), x1);
    }
  }
  return painted;
}

void MarkerRaster::Draw(const RasterTarget& target, std::int64_t left, std::int64_t top, std::int32_t size,
                        const PixelValue& fill, const PixelValue& outline) {
  style_ = MarkerStyle::Standard;
  Paint(target, left, top, size, fill, outline, nullptr, 0);
}

template <class SpanOf, class Place, class PaintEntry>
void MarkerRaster::DrawBanded(const RasterTarget& target, std::span<const Marker> markers,
                              const std::function<PixelValue(Colour)>& fillOf, SpanOf spanOf, Place place,
                              PaintEntry paint) {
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

  // A target of a few bands (a view's frame) where the markers cover each
  // pixel only a few times over on average is drawn straight in table order,
  // without sorting.
  const std::int64_t targetArea = std::int64_t{target.Width} * target.Height;
  if (target.Height * target.Stride <= kDirectBytes) {
    // A bound from the largest marker spares measuring each one.
    std::int32_t largest = 0;
    for (const Marker& m : markers) largest = std::max(largest, m.Width);
    const std::int64_t span = spanOf(largest);
    bool direct = static_cast<std::int64_t>(markers.size()) * std::min<std::int64_t>(span, target.Width) *
                      std::min<std::int64_t>(span, target.Height) <=
                  kOverlapToCover * targetArea;
    if (!direct) {
      std::int64_t squares = 0;
      for (const Marker& m : markers) {
        BandEntry e;
        if (m.Width > 1 && place(m, e) && e.X0 < e.X1 && e.Y0 < e.Y1)
          squares += std::int64_t{e.X1 - e.X0} * (e.Y1 - e.Y0);
      }
      direct = squares <= kOverlapToCover * targetArea;
    }
    if (direct) {
      for (const Marker& m : markers) {
        BandEntry e;
        if (m.Width <= 1 || !place(m, e) || e.X0 >= e.X1 || e.Y0 >= e.Y1) continue;
        e.Size = m.Width;
        paint(target, 0, e, fillFor(m.FillColour), nullptr, 0);
      }
      return;
    }
  }

  // The markers that paint anything on the target, with their rectangles.
  placed_.resize(markers.size());
  std::size_t count = 0;
  std::int64_t tallest = 0;
  for (const Marker& m : markers) {
    BandEntry& e = placed_[count];
    if (m.Width <= 1 || !place(m, e) || e.X0 >= e.X1 || e.Y0 >= e.Y1) continue;
    e.Size = m.Width;
    e.Fill = m.FillColour;
    tallest = std::max<std::int64_t>(tallest, e.Y1 - e.Y0 + 1);
    ++count;
  }
  if (count == 0) return;

  // Bands at least as tall as the tallest marker, so a marker meets at most
  // two; a power of two rows, so finding a row's band is a shift.
  const std::int64_t stride = std::max<std::int64_t>(1, target.Stride);
  const int bandShift = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(
      std::min<std::int64_t>(std::max({kMinBandRows, tallest, kBandBytes / stride}), target.Height) - 1)));
  const std::int64_t bandRows = std::int64_t{1} << bandShift;
  const std::int64_t bands = (target.Height + bandRows - 1) >> bandShift;

  // Sort the markers into the bands they meet, keeping table order within each band.
  bandStart_.assign(static_cast<std::size_t>(bands) + 1, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const BandEntry& e = placed_[i];
    for (std::int64_t b = e.Y0 >> bandShift; b <= (e.Y1 - 1) >> bandShift; ++b)
      ++bandStart_[static_cast<std::size_t>(b) + 1];
  }
  for (std::size_t b = 1; b < bandStart_.size(); ++b) bandStart_[b] += bandStart_[b - 1];
  bandEntries_.resize(bandStart_.back());
  std::vector<std::uint32_t> next(bandStart_.begin(), bandStart_.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const BandEntry& e = placed_[i];
    for (std::int64_t b = e.Y0 >> bandShift; b <= (e.Y1 - 1) >> bandShift; ++b)
      bandEntries_[next[static_cast<std::size_t>(b)]++] = e;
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
    // Markers that together cover the band only a few times over are simply
    // drawn in table order. Where they pile up, go from the highest position
    // down and give each pixel only the first marker that reaches it.
    const std::int64_t area = std::int64_t{band.Width} * band.Height;
    std::int64_t squares = 0;
    for (std::uint32_t k = begin; k < end && squares <= kOverlapToCover * area; ++k) {
      const BandEntry& e = bandEntries_[k];
      const std::int64_t h = std::min<std::int64_t>(e.Y1, y0 + band.Height) - std::max<std::int64_t>(e.Y0, y0);
      squares += std::int64_t{e.X1 - e.X0} * h;
    }
    if (squares <= kOverlapToCover * area) {
      for (std::uint32_t k = begin; k < end; ++k) {
        const BandEntry& e = bandEntries_[k];
        paint(band, y0, e, fillFor(e.Fill), nullptr, 0);
      }
      continue;
    }
    cover_.assign(wordsPerRow * static_cast<std::size_t>(band.Height), 0);
    std::int64_t unpainted = area;
    while (end > begin && unpainted > 0) {
      const BandEntry& e = bandEntries_[--end];
      unpainted -= paint(band, y0, e, fillFor(e.Fill), cover_.data(), wordsPerRow);
    }
  }
}

template <class IsNear>
std::span<const Marker> MarkerRaster::MarkersNear(std::span<const Marker> markers, IsNear isNear) {
  near_.clear();
  for (const Marker& m : markers)
    if (m.Width > 1 && isNear(m)) near_.push_back(m);
  return near_;
}

std::span<const Marker> MarkerRaster::RingsOf(std::span<const Marker> markers) {
  rings_.clear();
  rings_.reserve(markers.size());
  for (const Marker& m : markers) {
    if (m.Width <= 1 || m.Width > INT32_MAX - 2 || m.Left == INT32_MIN || m.Top == INT32_MIN) continue;
    rings_.push_back({m.Left - 1, m.Top - 1, m.Width + 2, m.Height + 2, kContrastRingColour});
  }
  return rings_;
}

void MarkerRaster::DrawAll(const RasterTarget& target, std::span<const Marker> markers, std::int64_t offsetX,
                           std::int64_t offsetY, const std::function<PixelValue(Colour)>& fillOf,
                           const PixelValue& outline, MarkerStyle style) {
  style_ = style;
  if (style == MarkerStyle::Contrast) {
    // Two passes over every marker of a large table would cost more than
    // the painting; the markers whose ring can reach the target are picked
    // once, in table order, and both passes go over those alone.
    const std::int64_t w = target.Width, h = target.Height;
    const std::span<const Marker> near = MarkersNear(markers, [&](const Marker& m) {
      const std::int64_t left = m.Left + offsetX, top = m.Top + offsetY;
      return left + m.Width + 1 > 0 && left - 1 < w && top + m.Width + 1 > 0 && top - 1 < h;
    });
    const PixelValue ring = fillOf(kContrastRingColour);
    hollow_ = true;
    DrawAllInStyle(target, RingsOf(near), offsetX, offsetY, fillOf, ring);
    hollow_ = false;
    DrawAllInStyle(target, near, offsetX, offsetY, fillOf, outline);
    return;
  }
  DrawAllInStyle(target, markers, offsetX, offsetY, fillOf, outline);
}

void MarkerRaster::DrawAllZoomed(const RasterTarget& target, std::span<const Marker> markers, const ZoomAxis& columns,
                                 const ZoomAxis& rows, const std::function<PixelValue(Colour)>& fillOf,
                                 const PixelValue& outline, MarkerStyle style) {
  style_ = style;
  if (style == MarkerStyle::Contrast) {
    if (columns.Extent() != target.Width || rows.Extent() != target.Height) return;
    const PixelValue ring = fillOf(kContrastRingColour);
    DropOldPhaseSprites();
    if (DrawReducedRinged(target, markers, columns, rows, fillOf, outline, ring)) return;
    // As in DrawAll: the markers whose ring reaches the image pixels shown.
    const std::int64_t firstX = columns.First(), lastX = columns.Last(), firstY = rows.First(), lastY = rows.Last();
    const std::span<const Marker> near = MarkersNear(markers, [&](const Marker& m) {
      return std::int64_t{m.Left} + m.Width + 1 > firstX && std::int64_t{m.Left} - 1 <= lastX &&
             std::int64_t{m.Top} + m.Width + 1 > firstY && std::int64_t{m.Top} - 1 <= lastY;
    });
    hollow_ = true;
    DrawAllZoomedInStyle(target, RingsOf(near), columns, rows, fillOf, ring);
    hollow_ = false;
    DrawAllZoomedInStyle(target, near, columns, rows, fillOf, outline);
    return;
  }
  DrawAllZoomedInStyle(target, markers, columns, rows, fillOf, outline);
}

void MarkerRaster::DrawAllInStyle(const RasterTarget& target, std::span<const Marker> markers, std::int64_t offsetX,
                                  std::int64_t offsetY, const std::function<PixelValue(Colour)>& fillOf,
                                  const PixelValue& outline) {
  // Painted pixels of a marker: rows and columns 1 .. size - 1 of its square.
  const auto place = [&](const Marker& m, BandEntry& e) {
    e.Left = m.Left + offsetX;
    e.Top = m.Top + offsetY;
    e.X0 = static_cast<std::int32_t>(std::max<std::int64_t>(e.Left + 1, 0));
    e.X1 = static_cast<std::int32_t>(std::min<std::int64_t>(e.Left + m.Width, target.Width));
    e.Y0 = static_cast<std::int32_t>(std::max<std::int64_t>(e.Top + 1, 0));
    e.Y1 = static_cast<std::int32_t>(std::min<std::int64_t>(e.Top + m.Width, target.Height));
    return e.Left + m.Width > 0 && e.Left + 1 < target.Width && e.Top + m.Width > 0 && e.Top + 1 < target.Height;
  };
  const auto paint = [&](const RasterTarget& band, std::int64_t bandTop, const BandEntry& e, const PixelValue& fill,
                         std::uint64_t* cover, std::size_t wordsPerRow) {
    return Paint(band, e.Left, e.Top - bandTop, e.Size, fill, outline, cover, wordsPerRow);
  };
  DrawBanded(
      target, markers, fillOf, [](std::int32_t size) { return std::int64_t{size}; }, place, paint);
}

void MarkerRaster::DrawAllZoomedInStyle(const RasterTarget& target, std::span<const Marker> markers,
                                        const ZoomAxis& columns, const ZoomAxis& rows,
                                        const std::function<PixelValue(Colour)>& fillOf, const PixelValue& outline) {
  if (columns.Extent() != target.Width || rows.Extent() != target.Height) return;
  DropOldPhaseSprites();
  if (DrawReduced(target, markers, columns, rows, fillOf, outline)) return;
  const auto place = [&](const Marker& m, BandEntry& e) {
    // Painted image pixels: Left + 1 .. Left + size - 1; most markers of a
    // large picture lie wholly outside what the view shows.
    if (std::int64_t{m.Left} + m.Width <= columns.First() || std::int64_t{m.Left} + 1 > columns.Last() ||
        std::int64_t{m.Top} + m.Width <= rows.First() || std::int64_t{m.Top} + 1 > rows.Last())
      return false;
    e.Left = m.Left;
    e.Top = m.Top;
    e.X0 = static_cast<std::int32_t>(columns.ViewStart(std::int64_t{m.Left} + 1));
    e.X1 = static_cast<std::int32_t>(columns.ViewStart(std::int64_t{m.Left} + m.Width));
    e.Y0 = static_cast<std::int32_t>(rows.ViewStart(std::int64_t{m.Top} + 1));
    e.Y1 = static_cast<std::int32_t>(rows.ViewStart(std::int64_t{m.Top} + m.Width));
    return true;
  };
  const auto paint = [&](const RasterTarget& band, std::int64_t bandTop, const BandEntry& e, const PixelValue& fill,
                         std::uint64_t* cover, std::size_t wordsPerRow) {
    return PaintZoomed(band, bandTop, e.Left, e.Top, e.Size, columns, rows, fill, outline, cover, wordsPerRow);
  };
  // A square of n image pixels spans at most this many screen pixels.
  const auto spanOf = [&](std::int32_t size) { return columns.Scale().ScreenOf(size) + 1; };
  DrawBanded(target, markers, fillOf, spanOf, place, paint);
}

}  // namespace punctara
