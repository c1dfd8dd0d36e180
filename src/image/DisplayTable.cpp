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
      for (; p != end; p += step) p[0] = p[1] = p[2] = t[p[from]];
      return;
    }
  }
}

}  // namespace

std::uint32_t DisplayUnits::ValueOf(std::uint8_t byte) const {
  if (!Deep) return byte;
  if (Low >= High) return (std::uint32_t{byte} * 257);
  const std::uint32_t range = High - Low;
  return Low + (std::uint32_t{byte} * range + 127) / 255;
}

std::uint8_t ShownLevel(std::uint32_t value, const DisplayLevels& levels) {
  if (value <= levels.Black) return levels.Black < levels.White || value < levels.White ? 0 : 255;
  if (value >= levels.White) return 255;
  const double t = static_cast<double>(value - levels.Black) / static_cast<double>(levels.White - levels.Black);
  const double shown = levels.Gamma == 1.0 ? t : std::pow(t, 1.0 / levels.Gamma);
  return static_cast<std::uint8_t>(std::clamp(std::lround(shown * 255.0), 0L, 255L));
}

DisplayTable::DisplayTable(const DisplayLevels& levels, DisplayUnits units) : channel_(levels.Channel) {
  for (std::uint32_t b = 0; b < 256; ++b) {
    const std::uint32_t shown = ShownLevel(units.ValueOf(static_cast<std::uint8_t>(b)), levels);
    table_[b] = static_cast<std::uint8_t>(shown);
    shifted_[0][b] = shown;
    shifted_[1][b] = shown << 8;
    shifted_[2][b] = shown << 16;
    grey_[b] = shown | shown << 8 | shown << 16;
  }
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
      v = t0[v & 0xFF] | t1[(v >> 8) & 0xFF] | t2[(v >> 16) & 0xFF] | (v & 0xFF000000u);
      std::memcpy(p, &v, 4);
    }
    return;
  }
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
  if (frame.Pixels == nullptr || frame.BytesPerPixel != 4) return;
  x0 = std::clamp(x0, 0, frame.Width);
  x1 = std::clamp(x1, 0, frame.Width);
  y0 = std::clamp(y0, 0, frame.Height);
  y1 = std::clamp(y1, 0, frame.Height);
  if (x0 >= x1) return;
  for (std::int32_t y = y0; y < y1; ++y)
    MapScreenRow(frame.Pixels + y * frame.Stride + std::ptrdiff_t{x0} * 4, static_cast<std::size_t>(x1 - x0));
}

void DisplayTable::ApplyToBitmap(Bitmap& bitmap) const {
  const int bits = bitmap.BitsPerPixel();
  if (bitmap.IsEmpty() || (bits != 24 && bits != 32)) return;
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
