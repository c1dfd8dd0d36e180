// Nearest-neighbour enlargement and box-filtered reduction of the picture.
#include "image/ZoomedPicture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace punctara {

namespace {

// Filter weights are fixed point: kWeightOne is the whole. Eight bits keep a
// weighted sum of bytes within 16 bits, so the vertical pass works on eight
// 16-bit lanes (two pixels) at a time.
constexpr std::uint32_t kWeightShift = 8;
constexpr std::uint32_t kWeightOne = 1u << kWeightShift;

using Lanes8 = std::uint8_t __attribute__((vector_size(8)));
using Lanes16 = std::uint16_t __attribute__((vector_size(16)));

// sum[j] += weight * src[j] for the bytes of `pixels` pixels.
void AddWeighted(std::uint16_t* sum, const std::uint8_t* src, std::size_t pixels, std::uint16_t weight) {
  std::size_t j = 0;
  for (; j + 2 <= pixels; j += 2) {
    Lanes8 bytes;
    Lanes16 acc;
    std::memcpy(&bytes, src + 4 * j, sizeof bytes);
    std::memcpy(&acc, sum + 4 * j, sizeof acc);
    acc += __builtin_convertvector(bytes, Lanes16) * weight;
    std::memcpy(sum + 4 * j, &acc, sizeof acc);
  }
  for (std::size_t k = 4 * j; k < 4 * pixels; ++k) sum[k] = static_cast<std::uint16_t>(sum[k] + weight * src[k]);
}

// Columns x0 << shift, (x0 + 1) << shift, ... before x1 << shift of picture
// row y into out[0 .. x1 - x0).
void ReadSampledRow(const Bitmap& picture, std::int32_t y, std::int64_t x0, std::int64_t x1, int shift,
                    const ScreenPalette& palette, std::uint32_t* out) {
  const int bytes = picture.BitsPerPixel() / 8;
  if (bytes < 3) {
    for (std::int64_t x = x0; x < x1; ++x) ReadScreenRow(picture, y, x << shift, (x << shift) + 1, palette, out++);
    return;
  }
  const std::uint8_t* row = picture.Row(y);
  for (std::int64_t x = x0; x < x1; ++x) {
    const std::uint8_t* p = row + (x << shift) * bytes;
    *out++ = ScreenPixel(p[0], p[1], p[2]);
  }
}

void Fill(std::uint32_t* row, std::int64_t x0, std::int64_t x1, std::uint32_t value) {
  std::fill(row + x0, row + x1, value);
}

std::uint32_t* FrameRow(const RasterTarget& frame, std::int64_t y) {
  return reinterpret_cast<std::uint32_t*>(frame.Pixels + y * frame.Stride);
}

}  // namespace

void ZoomedPicture::Draw(const RasterTarget& frame, const Bitmap& picture, const ReducedCopies* copies,
                         const Zoom& zoom, std::int64_t scrollX, std::int64_t scrollY, const ZoomAxis& columns,
                         const ZoomAxis& rows, std::uint32_t background) {
  if (frame.Pixels == nullptr || frame.BytesPerPixel != 4 || frame.Width <= 0 || frame.Height <= 0) return;
  if (columns.Extent() != frame.Width || rows.Extent() != frame.Height) return;
  // The frame columns and rows that show the picture.
  std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (HasReadableRows(picture)) {
    x0 = columns.ViewStart(0);
    x1 = columns.ViewStart(picture.Width());
    y0 = rows.ViewStart(0);
    y1 = rows.ViewStart(picture.Height());
  }
  if (x0 >= x1 || y0 >= y1) {
    for (std::int32_t y = 0; y < frame.Height; ++y) Fill(FrameRow(frame, y), 0, frame.Width, background);
    return;
  }
  for (std::int64_t y = 0; y < frame.Height; ++y) {
    std::uint32_t* row = FrameRow(frame, y);
    if (y < y0 || y >= y1) {
      Fill(row, 0, frame.Width, background);
    } else {
      Fill(row, 0, x0, background);
      Fill(row, x1, frame.Width, background);
    }
  }
  if (zoom.Enlarges()) {
    DrawNearest(frame, picture, columns, rows, x0, x1, background);
    return;
  }
  // The coarsest copy still at least as fine as the zoom: 2^level <= 1 / zoom.
  int level = 0;
  if (copies != nullptr) {
    // Rows of a level left out of the copies are made from the picture.
    while (level < copies->CoarsestLevel() && (zoom.Numerator() << (level + 1)) <= zoom.Denominator()) ++level;
  } else {
    // Until the copies are made, a preview: the picture's every 2^level-th
    // pixel stands for a copy one level finer than the zoom's, so a paint
    // reads a few pixels per screen pixel, not the whole picture.
    while ((zoom.Numerator() << (level + 2)) <= zoom.Denominator()) ++level;
  }
  DrawFiltered(frame, picture, copies, level, zoom, scrollX, scrollY, x0, x1, y0, y1, background);
}

void ZoomedPicture::DrawNearest(const RasterTarget& frame, const Bitmap& picture, const ZoomAxis& columns,
                                const ZoomAxis& rows, std::int64_t x0, std::int64_t x1, std::uint32_t) {
  const ScreenPalette palette = ScreenPaletteOf(picture);
  const std::int64_t first = columns.ImageAt(static_cast<std::int32_t>(x0));
  const std::int64_t last = columns.ImageAt(static_cast<std::int32_t>(x1 - 1));
  source_.resize(static_cast<std::size_t>(last - first + 1));
  std::int64_t shownRow = -1;
  std::uint32_t* shown = nullptr;
  for (std::int32_t y = 0; y < frame.Height; ++y) {
    const std::int64_t imageRow = rows.ImageAt(y);
    if (imageRow < 0 || imageRow >= picture.Height()) continue;
    std::uint32_t* row = FrameRow(frame, y);
    // An enlarged image row fills several frame rows alike.
    if (imageRow == shownRow) {
      std::memcpy(row + x0, shown + x0, static_cast<std::size_t>(x1 - x0) * 4);
      continue;
    }
    ReadScreenRow(picture, static_cast<std::int32_t>(imageRow), first, last + 1, palette, source_.data());
    for (std::int64_t x = x0; x < x1; ++x)
      row[x] = source_[static_cast<std::size_t>(columns.ImageAt(static_cast<std::int32_t>(x)) - first)];
    shownRow = imageRow;
    shown = row;
  }
}

void ZoomedPicture::MakeTaps(Taps& taps, const Zoom& zoom, int level, std::int64_t scroll, std::int64_t from,
                             std::int64_t to, std::int64_t imageExtent) {
  // Units of 1 / (n * 2^level) of a source pixel: screen pixel c covers
  // [c * d, (c + 1) * d), source pixel j covers [j * unit, (j + 1) * unit),
  // and the picture ends at imageExtent * n.
  const std::int64_t n = zoom.Numerator(), d = zoom.Denominator();
  const std::int64_t unit = n << level;
  const std::int64_t end = imageExtent * n;
  taps.Offset.assign(1, 0);
  taps.Index.clear();
  taps.Weight.clear();
  for (std::int64_t t = from; t < to; ++t) {
    const std::int64_t c = t + scroll;
    const std::int64_t lo = std::max<std::int64_t>(c * d, 0);
    const std::int64_t hi = std::min<std::int64_t>((c + 1) * d, end);
    const std::int64_t total = hi - lo;
    const std::size_t begin = taps.Index.size();
    std::uint32_t given = 0;
    for (std::int64_t j = lo / unit; j * unit < hi; ++j) {
      const std::int64_t overlap = std::min(hi, (j + 1) * unit) - std::max(lo, j * unit);
      const auto weight = static_cast<std::uint32_t>(overlap * kWeightOne / total);
      taps.Index.push_back(static_cast<std::int32_t>(j));
      taps.Weight.push_back(weight);
      given += weight;
    }
    // What rounding left over goes to the largest share.
    const auto largest = std::max_element(taps.Weight.begin() + static_cast<std::ptrdiff_t>(begin), taps.Weight.end());
    *largest += kWeightOne - given;
    taps.Offset.push_back(static_cast<std::int32_t>(taps.Index.size()));
  }
}

void ZoomedPicture::DrawFiltered(const RasterTarget& frame, const Bitmap& picture, const ReducedCopies* copies,
                                 int level, const Zoom& zoom, std::int64_t scrollX, std::int64_t scrollY,
                                 std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1, std::uint32_t) {
  MakeTaps(columnTaps_, zoom, level, scrollX, x0, x1, picture.Width());
  MakeTaps(rowTaps_, zoom, level, scrollY, y0, y1, picture.Height());
  // The source columns any frame column reads.
  const std::int64_t firstColumn = columnTaps_.Index.front();
  const std::int64_t endColumn = columnTaps_.Index.back() + 1;
  const auto width = static_cast<std::size_t>(endColumn - firstColumn);
  sums_.resize(width * 4);

  // Source rows as screen pixels from firstColumn on: a reduced copy's rows
  // directly, the picture's converted into a few reused slots.
  const ScreenPalette palette = ScreenPaletteOf(picture);
  constexpr std::size_t kSlots = 4;
  std::array<std::int64_t, kSlots> slotRow;
  slotRow.fill(-1);
  std::optional<ReducedCopies::LevelRows> madeRows;
  if (level > 0 && copies != nullptr && !copies->Has(level)) madeRows.emplace(picture, level);
  source_.resize(width * kSlots);
  const auto sourceRow = [&](std::int32_t r) -> const std::uint32_t* {
    if (level > 0 && copies != nullptr && copies->Has(level)) return copies->At(level).Row(r) + firstColumn;
    const std::size_t slot = static_cast<std::size_t>(r) % kSlots;
    std::uint32_t* out = source_.data() + slot * width;
    if (slotRow[slot] != r) {
      if (level == 0)
        ReadScreenRow(picture, r, firstColumn, endColumn, palette, out);
      else if (madeRows)
        madeRows->Row(r, firstColumn, endColumn, out);
      else
        ReadSampledRow(picture, r << level, firstColumn, endColumn, level, palette, out);
      slotRow[slot] = r;
    }
    return out;
  };

  // Where every screen pixel covers exactly one pixel of the copy (a zoom of
  // 1 / 2^level), the filter is a plain copy.
  const auto single = [](const Taps& taps) { return taps.Index.size() + 1 == taps.Offset.size(); };
  if (single(columnTaps_) && single(rowTaps_)) {
    for (std::int64_t y = y0; y < y1; ++y) {
      const std::uint32_t* src = sourceRow(rowTaps_.Index[static_cast<std::size_t>(y - y0)]);
      std::uint32_t* out = FrameRow(frame, y);
      for (std::int64_t x = x0; x < x1; ++x)
        out[x] = src[columnTaps_.Index[static_cast<std::size_t>(x - x0)] - firstColumn];
    }
    return;
  }

  // Columns of at most three taps (the usual case: a screen pixel covers
  // less than two pixels of the copy) are padded to three with weight 0, so
  // the horizontal pass runs without branches.
  const auto columnsDrawn = static_cast<std::size_t>(x1 - x0);
  bool threeTaps = true;
  for (std::size_t i = 0; i < columnsDrawn && threeTaps; ++i)
    threeTaps = columnTaps_.Offset[i + 1] - columnTaps_.Offset[i] <= 3;
  if (threeTaps) {
    tapOffset_.assign(3 * columnsDrawn, 0);
    tapWeight_.assign(3 * columnsDrawn, 0);
    for (std::size_t i = 0; i < columnsDrawn; ++i)
      for (auto k = static_cast<std::size_t>(columnTaps_.Offset[i]);
           k < static_cast<std::size_t>(columnTaps_.Offset[i + 1]); ++k) {
        const std::size_t t = 3 * i + k - static_cast<std::size_t>(columnTaps_.Offset[i]);
        tapOffset_[t] = static_cast<std::size_t>(columnTaps_.Index[k] - firstColumn) * 4;
        tapWeight_[t] = columnTaps_.Weight[k];
      }
  }
  constexpr std::uint32_t kShift = 2 * kWeightShift;
  constexpr std::uint32_t kHalf = 1u << (kShift - 1);

  for (std::int64_t y = y0; y < y1; ++y) {
    // Vertical pass: weighted sums of the source rows under this frame row,
    // four lanes (blue, green, red, fourth byte) per source column.
    const auto rowBegin = static_cast<std::size_t>(rowTaps_.Offset[static_cast<std::size_t>(y - y0)]);
    const auto rowEnd = static_cast<std::size_t>(rowTaps_.Offset[static_cast<std::size_t>(y - y0) + 1]);
    std::fill(sums_.begin(), sums_.end(), 0);
    for (std::size_t k = rowBegin; k < rowEnd; ++k)
      AddWeighted(sums_.data(), reinterpret_cast<const std::uint8_t*>(sourceRow(rowTaps_.Index[k])), width,
                  static_cast<std::uint16_t>(rowTaps_.Weight[k]));
    // Horizontal pass.
    std::uint32_t* out = FrameRow(frame, y) + x0;
    if (threeTaps) {
      const std::uint16_t* sums = sums_.data();
      for (std::size_t i = 0; i < columnsDrawn; ++i) {
        const std::size_t t = 3 * i;
        const std::uint16_t* a = sums + tapOffset_[t];
        const std::uint16_t* b = sums + tapOffset_[t + 1];
        const std::uint16_t* c = sums + tapOffset_[t + 2];
        const std::uint32_t wa = tapWeight_[t], wb = tapWeight_[t + 1], wc = tapWeight_[t + 2];
        const std::uint32_t blue = kHalf + wa * a[0] + wb * b[0] + wc * c[0];
        const std::uint32_t green = kHalf + wa * a[1] + wb * b[1] + wc * c[1];
        const std::uint32_t red = kHalf + wa * a[2] + wb * b[2] + wc * c[2];
        out[i] = blue >> kShift | (green >> kShift) << 8 | (red >> kShift) << 16 | 0xFF000000u;
      }
      continue;
    }
    for (std::size_t i = 0; i < columnsDrawn; ++i) {
      const auto begin = static_cast<std::size_t>(columnTaps_.Offset[i]);
      const auto end = static_cast<std::size_t>(columnTaps_.Offset[i + 1]);
      std::uint32_t b = kHalf, g = kHalf, r = kHalf;
      for (std::size_t k = begin; k < end; ++k) {
        const std::uint16_t* s = sums_.data() + static_cast<std::size_t>(columnTaps_.Index[k] - firstColumn) * 4;
        const std::uint32_t w = columnTaps_.Weight[k];
        b += w * s[0];
        g += w * s[1];
        r += w * s[2];
      }
      out[i] = b >> kShift | (g >> kShift) << 8 | (r >> kShift) << 16 | 0xFF000000u;
    }
  }
}

}  // namespace punctara
