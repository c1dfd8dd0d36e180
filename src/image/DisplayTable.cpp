// Building the display's lookup table and running pixels through it.
#include "image/DisplayTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace punctara {

namespace {

// Rows of blue, green, red (and a fourth byte, kept) pixels of `step` bytes.
template <std::size_t step>
void MapRow(std::uint8_t* p, std::size_t count, const std::array<std::uint8_t, 256>& t, DisplayChannel channel) {
  // The loops stop on equality, which works because end lies a whole number of steps from p; a
  // count of 0 changes nothing.
  std::uint8_t* const end = p + count * step;
  switch (channel) {
    case DisplayChannel::All:
      for (; p != end; p += step) {
        p[0] = t[p[0]];
        p[1] = t[p[1]];
        p[2] = t[p[2]];
      }
      return;
    case DisplayChannel::Red:
    case DisplayChannel::Green:
    case DisplayChannel::Blue: {
      // Stored blue first: red is the third byte.
      const std::size_t from = channel == DisplayChannel::Red ? 2 : channel == DisplayChannel::Green ? 1 : 0;
      // The looked-up byte is read before the three writes, so it does not matter that one of them
      // overwrites it.
      for (; p != end; p += step) p[0] = p[1] = p[2] = t[p[from]];
      return;
    }
  }
}

// Writes the shown bytes of one picture pixel's 16-bit samples (red, green,
// blue, in stored order) to a pixel held blue first: every channel through
// `t`, or the channel `pick` (0 red, 1 green, 2 blue) as grey when it is not
// negative.
inline void PutDeepPixel(std::uint8_t* px, const std::uint16_t (&rgb)[3], const std::uint8_t* t, int pick) {
  // The samples index `t` unchecked, so it must have an entry for each of the 65536 sample values.
  if (pick < 0) {
    px[0] = t[rgb[2]];
    px[1] = t[rgb[1]];
    px[2] = t[rgb[0]];
  } else {
    px[0] = px[1] = px[2] = t[rgb[pick]];
  }
}

// Clips columns [x0, x1) and rows [y0, y1) to the first `width` columns and
// `height` rows of a frame of 4-byte pixels; false when nothing is left to map.
bool ClipToFrame(const RasterTarget& frame, std::int32_t width, std::int32_t height, std::int32_t& x0, std::int32_t& x1,
                 std::int32_t& y0, std::int32_t& y1) {
  // The bounds must not be negative, as std::clamp needs them in order.
  if (frame.Pixels == nullptr || frame.BytesPerPixel != 4) return false;
  x0 = std::clamp(x0, 0, width);
  x1 = std::clamp(x1, 0, width);
  y0 = std::clamp(y0, 0, height);
  y1 = std::clamp(y1, 0, height);
  // Only columns are tested: ApplyToFrame turns x1 - x0 into an unsigned count, which a reversed
  // range would make huge. An empty or reversed row range still returns true, and the callers' row
  // loops then run zero times.
  return x0 < x1;
}

}  // namespace

std::uint32_t DisplayUnits::ValueOf(std::uint8_t byte) const {
  if (!Deep) return byte;
  // Without a usable stretch, the byte is spread evenly over the 16-bit range: 255 * 257 = 65535.
  if (Low >= High) return (std::uint32_t{byte} * 257);
  const std::uint32_t range = High - Low;
  // Adding 127 rounds to the nearest value. With Low 1000 and High 2000, byte 128 gives 128127 /
  // 255 = 502, so 1502; bytes 0 and 255 give exactly Low and High. The product stays within 32
  // bits even for the widest range.
  return Low + (std::uint32_t{byte} * range + 127) / 255;
}

std::uint8_t ShownLevel(std::uint32_t value, const DisplayLevels& levels) {
  // When the black point is not below the white point, the result is a plain threshold at White:
  // with both at 100, 99 gives 0 and 100 gives 255. Past these two tests the value lies strictly
  // between the points, so the division below cannot be by zero.
  if (value <= levels.Black) return levels.Black < levels.White || value < levels.White ? 0 : 255;
  if (value >= levels.White) return 255;
  const double t = static_cast<double>(value - levels.Black) / static_cast<double>(levels.White - levels.Black);
  // With points 0 and 200 and gamma 2, value 50 gives t = 0.25, its square root 0.5 and a shown
  // byte of 128; with gamma 1 it is 64.
  const double shown = levels.Gamma == 1.0 ? t : std::pow(t, 1.0 / levels.Gamma);
  return static_cast<std::uint8_t>(std::clamp(std::lround(shown * 255.0), 0L, 255L));
}

DisplayTable::DisplayTable(const DisplayLevels& levels, DisplayUnits units) : channel_(levels.Channel) {
  for (std::uint32_t b = 0; b < 256; ++b) {
    const std::uint32_t shown = ShownLevel(units.ValueOf(static_cast<std::uint8_t>(b)), levels);
    table_[b] = static_cast<std::uint8_t>(shown);
    // Each result is stored where its byte sits in a little-endian pixel word, so three lookups
    // can be joined by OR alone. The top byte stays 0, leaving room for the pixel's fourth byte.
    shifted_[0][b] = shown;
    shifted_[1][b] = shown << 8;
    shifted_[2][b] = shown << 16;
    grey_[b] = shown | shown << 8 | shown << 16;
  }
}

DisplayTable::DisplayTable(const DisplayLevels& levels, DisplayUnits units, const DeepSamples* deep)
    : DisplayTable(levels, units) {
  // deep_ stays null without samples, and the painting methods test it to choose between the
  // samples and the byte tables. The byte tables are filled either way, since views below 100 %
  // need them.
  if (deep == nullptr || deep->IsEmpty()) return;
  deep_ = deep;
  deepTable_.resize(65536);
  // Only the values between the points take a power (ShownLevel), so a table
  // is made quickly enough to follow a slider.
  for (std::uint32_t v = 0; v < 65536; ++v) deepTable_[v] = ShownLevel(v, levels);
}

// Needs deep_ to be set. It writes from the samples and does not read the colours already in the
// frame, so repeating it gives the same result. The direct path has no bounds check: columnOf and
// rowOf must give positions inside the stored picture.
template <class ColumnOf, class RowOf>
void DisplayTable::MapDeep(const RasterTarget& frame, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                           std::int32_t y1, ColumnOf columnOf, RowOf rowOf) const {
  const std::uint8_t* t = deepTable_.data();
  const DeepSamples& d = *deep_;
  // Only unturned samples lie in the picture's own order, so only then can a row pointer be found
  // once and indexed; other orientations go through At for each pixel.
  const bool plain = d.Turn == Orientation::TopLeft;
  const int channels = d.Channels;
  // Red, green and blue samples, stored order; the frame holds blue first.
  const int pick = channel_ == DisplayChannel::All ? -1 : static_cast<int>(channel_) - 1;
  for (std::int32_t y = y0; y < y1; ++y) {
    const std::int64_t iy = rowOf(y);
    std::uint8_t* out = frame.Pixels + y * frame.Stride;
    const std::uint16_t* row = plain ? d.Samples.get() + static_cast<std::size_t>(iy) *
                                                             static_cast<std::size_t>(d.StoredWidth) *
                                                             static_cast<std::size_t>(channels)
                                     : nullptr;
    std::uint8_t* const rowOut = out;
    // The chosen channel can be ignored here, because red, green and blue all come from the same
    // sample.
    if (plain && channels == 1) {
      // Grey: one sample and one lookup a pixel, written whole.
      for (std::int32_t x = x0; x < x1; ++x) {
        const std::uint32_t g = t[row[columnOf(x)]];
        // Blue, green, red, then the opaque fourth byte, in memory order.
        const std::uint32_t v = std::endian::native == std::endian::little ? (g | g << 8 | g << 16 | 0xFF000000u)
                                                                           : (0xFFu | g << 8 | g << 16 | g << 24);
        std::memcpy(rowOut + std::ptrdiff_t{x} * 4, &v, 4);
      }
      continue;
    }
    for (std::int32_t x = x0; x < x1; ++x) {
      const std::int64_t ix = columnOf(x);
      std::uint16_t rgb[3];
      if (plain) {
        const std::uint16_t* p = row + static_cast<std::size_t>(ix) * static_cast<std::size_t>(channels);
        rgb[0] = p[0];
        rgb[1] = channels == 3 ? p[1] : p[0];
        rgb[2] = channels == 3 ? p[2] : p[0];
      } else {
        d.At(ix, iy, rgb);
      }
      PutDeepPixel(out + std::ptrdiff_t{x} * 4, rgb, t, pick);
    }
  }
}

void DisplayTable::ApplyAtActualSize(const RasterTarget& frame, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                                     std::int32_t y1, std::int64_t originX, std::int64_t originY) const {
  // Without samples, the bytes already painted in the frame are mapped in place.
  if (deep_ == nullptr) return ApplyToFrame(frame, x0, x1, y0, y1);
  // This clips to the frame, not to the picture, so the caller's ranges must already lie on the
  // painted picture. With originX at -30, frame column 10 shows picture column 40.
  if (!ClipToFrame(frame, frame.Width, frame.Height, x0, x1, y0, y1)) return;
  MapDeep(
      frame, x0, x1, y0, y1, [originX](std::int32_t x) { return x - originX; },
      [originY](std::int32_t y) { return y - originY; });
}

void DisplayTable::PaintRowAtActualSize(std::uint8_t* frameRow, const Bitmap& picture, std::int32_t pictureRow,
                                        std::int32_t x0, std::int32_t x1, std::int64_t originX) const {
  if (x0 >= x1) return;
  // Asking about the bottom-right pixel checks that the samples reach as far as the picture does;
  // otherwise its bytes are used.
  if (deep_ != nullptr && deep_->Contains(picture.Width() - 1, picture.Height() - 1)) {
    // MapDeep runs for y = 0 alone, so it writes at frameRow, and the row function ignores y and
    // names pictureRow. Nothing is clipped on this path: the columns must lie within both the
    // frame row and the picture.
    const RasterTarget row{frameRow, 0, x1, 1, 4};
    MapDeep(
        row, x0, x1, 0, 1, [originX](std::int32_t x) { return x - originX; },
        [pictureRow](std::int32_t) { return std::int64_t{pictureRow}; });
    return;
  }
  const std::size_t step = picture.BitsPerPixel() == 24 ? 3 : 4;
  // x0 must not be left of originX, as the difference becomes unsigned. With originX 20 and x0 25,
  // reading starts at picture column 5, byte 15 of a 24-bit row.
  const std::uint8_t* in = picture.Row(pictureRow) + static_cast<std::size_t>(x0 - originX) * step;
  std::uint8_t* out = frameRow + std::ptrdiff_t{x0} * 4;
  const auto count = static_cast<std::size_t>(x1 - x0);
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint32_t* t0 = shifted_[0].data();
    const std::uint32_t* t1 = shifted_[1].data();
    const std::uint32_t* t2 = shifted_[2].data();
    const std::size_t pick = channel_ == DisplayChannel::Red ? 2 : channel_ == DisplayChannel::Green ? 1 : 0;
    for (std::size_t i = 0; i < count; ++i, in += step, out += 4) {
      // The fourth byte is set opaque rather than copied: a 24-bit picture has none.
      const std::uint32_t v = channel_ == DisplayChannel::All ? (t0[in[0]] | t1[in[1]] | t2[in[2]] | 0xFF000000u)
                                                              : (grey_[in[pick]] | 0xFF000000u);
      std::memcpy(out, &v, 4);
    }
    return;
  }
  // The shifted tables fit little-endian words only, so here the pixels are copied first and then
  // mapped in place byte by byte.
  for (std::size_t i = 0; i < count; ++i, in += step, out += 4) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 0xFF;
  }
  MapRow<4>(frameRow + std::ptrdiff_t{x0} * 4, count, table_, channel_);
}

void DisplayTable::ApplyZoomed(const RasterTarget& frame, const ZoomAxis& columns, const ZoomAxis& rows,
                               std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) const {
  // Below 100 % each screen pixel is an average of several picture pixels.
  if (deep_ == nullptr || columns.Scale().Numerator() < columns.Scale().Denominator())
    return ApplyToFrame(frame, x0, x1, y0, y1);
  // The zoomed picture can end before the frame does. In a frame 800 wide with an extent of 600,
  // columns from 600 on are left as they are.
  const std::int32_t width = std::min(frame.Width, columns.Extent());
  const std::int32_t height = std::min(frame.Height, rows.Extent());
  if (!ClipToFrame(frame, width, height, x0, x1, y0, y1)) return;
  MapDeep(
      frame, x0, x1, y0, y1, [&columns](std::int32_t x) { return columns.ImageAt(x); },
      [&rows](std::int32_t y) { return rows.ImageAt(y); });
}

void DisplayTable::MapScreenRow(std::uint8_t* p, std::size_t count) const {
  if constexpr (std::endian::native != std::endian::little) {
    MapRow<4>(p, count, table_, channel_);
    return;
  }
  // Whole 4-byte pixels through three tables that hold the shifted results:
  // one load and one store a pixel instead of three of each.
  const std::uint32_t* t0 = shifted_[0].data();
  const std::uint32_t* t1 = shifted_[1].data();
  const std::uint32_t* t2 = shifted_[2].data();
  if (channel_ == DisplayChannel::All) {
    for (std::uint8_t* const end = p + count * 4; p != end; p += 4) {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      // The word 0xFF102030 holds blue 0x30, green 0x20 and red 0x10; each goes through its own
      // table, and the fourth byte 0xFF is kept.
      v = t0[v & 0xFF] | t1[(v >> 8) & 0xFF] | t2[(v >> 16) & 0xFF] | (v & 0xFF000000u);
      std::memcpy(p, &v, 4);
    }
    return;
  }
  // Brings the chosen channel's byte down to the low end of the word: blue is already there, and
  // red is the third byte.
  const int shift = channel_ == DisplayChannel::Red ? 16 : channel_ == DisplayChannel::Green ? 8 : 0;
  for (std::uint8_t* const end = p + count * 4; p != end; p += 4) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    v = grey_[(v >> shift) & 0xFF] | (v & 0xFF000000u);
    std::memcpy(p, &v, 4);
  }
}

void DisplayTable::ApplyToFrame(const RasterTarget& frame, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                                std::int32_t y1) const {
  if (!ClipToFrame(frame, frame.Width, frame.Height, x0, x1, y0, y1)) return;
  // Pixels are replaced by their mapped values, so a second call over the same area maps them
  // twice; call it once after each painting.
  for (std::int32_t y = y0; y < y1; ++y)
    MapScreenRow(frame.Pixels + y * frame.Stride + std::ptrdiff_t{x0} * 4, static_cast<std::size_t>(x1 - x0));
}

void DisplayTable::ApplyToBitmap(Bitmap& bitmap) const {
  const int bits = bitmap.BitsPerPixel();
  if (bitmap.IsEmpty() || (bits != 24 && bits != 32)) return;
  if (deep_ != nullptr && deep_->Contains(bitmap.Width() - 1, bitmap.Height() - 1)) {
    const std::uint8_t* t = deepTable_.data();
    const int pick = channel_ == DisplayChannel::All ? -1 : static_cast<int>(channel_) - 1;
    const std::size_t step = bits == 24 ? 3 : 4;
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
      std::uint8_t* p = bitmap.MutableRow(y);
      for (std::int32_t x = 0; x < bitmap.Width(); ++x, p += step) {
        std::uint16_t rgb[3];
        deep_->At(x, y, rgb);
        // Writes three bytes only, so the same call serves both pixel sizes and a 32-bit pixel
        // keeps its fourth byte.
        PutDeepPixel(p, rgb, t, pick);
      }
    }
    return;
  }
  // Here the bitmap's own bytes are the input, so applying the table again would map results
  // already mapped.
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.MutableRow(y);
    if (bits == 24) {
      MapRow<3>(row, static_cast<std::size_t>(bitmap.Width()), table_, channel_);
    } else {
      MapRow<4>(row, static_cast<std::size_t>(bitmap.Width()), table_, channel_);
    }
  }
}

}  // namespace punctara
