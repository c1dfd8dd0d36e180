// Halving a picture again and again with a 2 x 2 box filter.
#include "image/ReducedCopies.h"

#include <algorithm>
#include <new>

#include "image/PixelRows.h"

namespace punctara {

namespace {

// The mean of four screen pixels, each channel rounded to nearest: red and
// blue, then green and the fourth byte, summed in 16-bit lanes of one word.
std::uint32_t Mean4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  constexpr std::uint32_t kLanes = 0x00FF00FF;
  const std::uint32_t low = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + 0x00020002;
  const std::uint32_t high =
      ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes) + 0x00020002;
  return ((low >> 2) & kLanes) | (((high >> 2) & kLanes) << 8);
}

// One row of the next level from two rows of width `width` (the same row
// twice at an odd bottom edge); an odd last column is paired with itself, so
// an edge pixel is the mean of the pixels that exist.
void HalveRow(const std::uint32_t* upper, const std::uint32_t* lower, std::int32_t width, std::uint32_t* out) {
  const std::int32_t pairs = width / 2;
  for (std::int32_t x = 0; x < pairs; ++x)
    out[x] = Mean4(upper[2 * x], upper[2 * x + 1], lower[2 * x], lower[2 * x + 1]);
  if (width % 2 != 0) out[pairs] = Mean4(upper[width - 1], upper[width - 1], lower[width - 1], lower[width - 1]);
}

// The same from two rows of a 24-bit picture, read in place.
void HalveRow24(const std::uint8_t* upper, const std::uint8_t* lower, std::int32_t width, std::uint32_t* out) {
  const auto mean = [](unsigned a, unsigned b, unsigned c, unsigned d) { return (a + b + c + d + 2) >> 2; };
  const std::int32_t pairs = width / 2;
  for (std::int32_t x = 0; x < pairs; ++x, upper += 6, lower += 6)
    out[x] = mean(upper[0], upper[3], lower[0], lower[3]) | mean(upper[1], upper[4], lower[1], lower[4]) << 8 |
             mean(upper[2], upper[5], lower[2], lower[5]) << 16 | 0xFF000000u;
  if (width % 2 != 0)
    out[pairs] = mean(upper[0], upper[0], lower[0], lower[0]) | mean(upper[1], upper[1], lower[1], lower[1]) << 8 |
                 mean(upper[2], upper[2], lower[2], lower[2]) << 16 | 0xFF000000u;
}

ReducedCopies::Level EmptyLevel(std::int32_t width, std::int32_t height) {
  ReducedCopies::Level level;
  level.Width = (width + 1) / 2;
  level.Height = (height + 1) / 2;
  level.Pixels = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(level.Width) *
                                                                 static_cast<std::size_t>(level.Height));
  return level;
}

}  // namespace

void ReducedCopies::Build(const Bitmap& picture) {
  if (tried_) return;
  tried_ = true;
  if (!HasReadableRows(picture) || (picture.Width() < 2 && picture.Height() < 2)) return;
  try {
    Halve(picture);
  } catch (const std::bad_alloc&) {
    levels_.clear();
  }
}

void ReducedCopies::Halve(const Bitmap& picture) {
  const ScreenPalette palette = ScreenPaletteOf(picture);
  const std::int32_t width = picture.Width(), height = picture.Height();
  Level first = EmptyLevel(width, height);
  std::vector<std::uint32_t> upper(static_cast<std::size_t>(width)), lower(upper.size());
  for (std::int32_t y = 0; y < first.Height; ++y) {
    std::uint32_t* out = first.Pixels.get() + static_cast<std::size_t>(y) * first.Width;
    if (picture.BitsPerPixel() == 24) {
      HalveRow24(picture.Row(2 * y), picture.Row(std::min(2 * y + 1, height - 1)), width, out);
      continue;
    }
    ReadScreenRow(picture, 2 * y, 0, width, palette, upper.data());
    if (2 * y + 1 < height) ReadScreenRow(picture, 2 * y + 1, 0, width, palette, lower.data());
    HalveRow(upper.data(), 2 * y + 1 < height ? lower.data() : upper.data(), width, out);
  }
  levels_.push_back(std::move(first));
  while (levels_.back().Width > 1 || levels_.back().Height > 1) {
    const Level& above = levels_.back();
    Level next = EmptyLevel(above.Width, above.Height);
    for (std::int32_t y = 0; y < next.Height; ++y)
      HalveRow(above.Row(2 * y), above.Row(std::min(2 * y + 1, above.Height - 1)), above.Width,
               next.Pixels.get() + static_cast<std::size_t>(y) * next.Width);
    levels_.push_back(std::move(next));
  }
}

}  // namespace punctara
