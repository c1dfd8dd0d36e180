// Reading one pixel of the kept 16-bit samples through the picture's turn.
#include "image/DeepSamples.h"

namespace punctara {

namespace {

// Values 5 to 8 swap rows and columns, so the shown picture is StoredHeight wide and StoredWidth
// high.
bool Transposed(Orientation o) { return static_cast<int>(o) >= 5 && static_cast<int>(o) <= 8; }

}  // namespace

std::span<const std::uint16_t> DeepSamples::All() const {
  if (IsEmpty()) return {};
  // Each factor is widened before multiplying, so the product is not formed in 32 bits.
  return {Samples.get(), static_cast<std::size_t>(StoredWidth) * static_cast<std::size_t>(StoredHeight) *
                             static_cast<std::size_t>(Channels)};
}

bool DeepSamples::Contains(std::int64_t x, std::int64_t y) const {
  if (IsEmpty()) return false;
  const bool t = Transposed(Turn);
  return x >= 0 && y >= 0 && x < (t ? StoredHeight : StoredWidth) && y < (t ? StoredWidth : StoredHeight);
}

void DeepSamples::At(std::int64_t x, std::int64_t y, std::uint16_t (&rgb)[3]) const {
  // The inverse of Oriented: where the shown point was stored.
  const int o = static_cast<int>(Turn);
  // A value outside 2 to 8 mirrors and swaps nothing, so the point is read as stored.
  const bool known = o >= 2 && o <= 8;
  const bool mirrorX = known && (o == 2 || o == 3 || o == 6 || o == 7);
  const bool mirrorY = known && (o == 3 || o == 4 || o == 7 || o == 8);
  std::int64_t sx = x, sy = y;
  if (Transposed(Turn)) {
    // The mirrors apply to the shown axes: x picks the stored row, y the column. With 4 x 3 stored
    // and a turn of 6, shown (0, 0) gives sx 0, sy 2, the bottom-left sample.
    sy = mirrorX ? StoredHeight - 1 - x : x;
    sx = mirrorY ? StoredWidth - 1 - y : y;
  } else {
    if (mirrorX) sx = StoredWidth - 1 - x;
    if (mirrorY) sy = StoredHeight - 1 - y;
  }
  const std::uint16_t* p = Samples.get() + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(StoredWidth) +
                                            static_cast<std::size_t>(sx)) *
                                               static_cast<std::size_t>(Channels);
  if (Channels == 3) {
    rgb[0] = p[0];
    rgb[1] = p[1];
    rgb[2] = p[2];
  } else {
    // Any channel count but 3 uses the first sample alone.
    rgb[0] = rgb[1] = rgb[2] = p[0];
  }
}

}  // namespace punctara
