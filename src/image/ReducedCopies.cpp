// Halving a picture again and again with a 2 x 2 box filter. The finest level
// kept is made from the picture row by row through small buffers holding the
// rows of the levels left out, so its pixels are those of the whole chain of
// halvings without the chain's memory.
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
  level.Width = width;
  level.Height = height;
  level.Pixels = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(width) *
                                                                 static_cast<std::size_t>(height));
  return level;
}

std::size_t PixelBytes(std::int32_t width, std::int32_t height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// Width and height of every level from 0 (the picture) down to 1 x 1.
struct Sizes {
  std::vector<std::int32_t> Width, Height;
  Sizes(std::int32_t width, std::int32_t height) : Width{width}, Height{height} {
    while (Width.back() > 1 || Height.back() > 1) {
      Width.push_back((Width.back() + 1) / 2);
      Height.push_back((Height.back() + 1) / 2);
    }
  }
  int Coarsest() const { return static_cast<int>(Width.size()) - 1; }
};

}  // namespace

// The rows of a level made from the picture through two reused rows per
// level above it.
class ReducedCopies::RowMaker {
 public:
  RowMaker(const Bitmap& picture, int level)
      : picture_(picture), sizes_(picture.Width(), picture.Height()), palette_(ScreenPaletteOf(picture)) {
    for (int j = 0; j < level; ++j) {
      const auto width = static_cast<std::size_t>(sizes_.Width[static_cast<std::size_t>(j)]);
      upper_.emplace_back(width);
      lower_.emplace_back(width);
    }
  }

  // Columns [x0, x1) of row r of level j >= 1 into out[0 .. x1 - x0).
  void Row(int j, std::int32_t r, std::int64_t x0, std::int64_t x1, std::uint32_t* out) {
    const auto above = static_cast<std::size_t>(j - 1);
    const std::int32_t first = 2 * r, second = std::min(2 * r + 1, sizes_.Height[above] - 1);
    // The columns above; an odd count only at the level's right edge, where
    // the last column is paired with itself.
    const std::int64_t from = 2 * x0, to = std::min<std::int64_t>(2 * x1, sizes_.Width[above]);
    const auto width = static_cast<std::int32_t>(to - from);
    if (j == 1 && picture_.BitsPerPixel() == 24) {
      HalveRow24(picture_.Row(first) + 3 * from, picture_.Row(second) + 3 * from, width, out);
      return;
    }
    std::uint32_t* upper = upper_[above].data();
    std::uint32_t* lower = second != first ? lower_[above].data() : upper;
    if (j == 1) {
      ReadScreenRow(picture_, first, from, to, palette_, upper);
      if (lower != upper) ReadScreenRow(picture_, second, from, to, palette_, lower);
    } else {
      Row(j - 1, first, from, to, upper);
      if (lower != upper) Row(j - 1, second, from, to, lower);
    }
    HalveRow(upper, lower, width, out);
  }

 private:
  const Bitmap& picture_;
  Sizes sizes_;
  ScreenPalette palette_;
  std::vector<std::vector<std::uint32_t>> upper_, lower_;
};

namespace {

// Rows of the finest level made between two looks at the cancel flag.
constexpr std::int32_t kRowsPerLook = 64;

}  // namespace

int ReducedCopies::FinestLevelFor(std::int32_t width, std::int32_t height, std::size_t budget) {
  if (width <= 0 || height <= 0 || (width < 2 && height < 2)) return 0;
  const Sizes sizes(width, height);
  std::size_t bytes = 0;
  int finest = sizes.Coarsest();
  // From the coarsest level up, as long as the levels so far fit.
  for (int k = sizes.Coarsest(); k >= 1; --k) {
    bytes += PixelBytes(sizes.Width[static_cast<std::size_t>(k)], sizes.Height[static_cast<std::size_t>(k)]);
    if (bytes > budget) break;
    finest = k;
  }
  return finest;
}

std::size_t ReducedCopies::Bytes() const {
  std::size_t bytes = 0;
  for (const Level& level : levels_) bytes += PixelBytes(level.Width, level.Height);
  return bytes;
}

std::shared_ptr<ReducedCopies> ReducedCopies::Start(const Bitmap& picture, std::size_t budget) {
  auto copies = std::make_shared<ReducedCopies>();
  if (!HasReadableRows(picture)) return copies;
  const int finest = FinestLevelFor(picture.Width(), picture.Height(), budget);
  if (finest == 0) return copies;
  const Sizes sizes(picture.Width(), picture.Height());
  copies->finest_ = finest;
  copies->levels_.push_back(
      EmptyLevel(sizes.Width[static_cast<std::size_t>(finest)], sizes.Height[static_cast<std::size_t>(finest)]));
  return copies;
}

void ReducedCopies::MakeFinestRows(const Bitmap& picture, std::int32_t from, std::int32_t to) {
  if (levels_.empty()) return;
  RowMaker maker(picture, finest_);
  Level& level = levels_.front();
  for (std::int32_t y = from; y < std::min(to, level.Height); ++y) maker.Row(finest_, y, 0, level.Width, level.Row(y));
}

bool ReducedCopies::MakeCoarserLevels(const WorkTicket* ticket) {
  while (!levels_.empty() && (levels_.back().Width > 1 || levels_.back().Height > 1)) {
    if (ticket != nullptr && ticket->Cancelled()) return false;
    const Level& above = levels_.back();
    Level next = EmptyLevel((above.Width + 1) / 2, (above.Height + 1) / 2);
    for (std::int32_t y = 0; y < next.Height; ++y)
      HalveRow(above.Row(2 * y), above.Row(std::min(2 * y + 1, above.Height - 1)), above.Width, next.Row(y));
    levels_.push_back(std::move(next));
  }
  return true;
}

std::shared_ptr<const ReducedCopies> ReducedCopies::Make(const Bitmap& picture, const WorkTicket* ticket,
                                                         std::size_t budget) {
  try {
    std::shared_ptr<ReducedCopies> copies = Start(picture, budget);
    for (std::int32_t y = 0; y < copies->FinestHeight(); y += kRowsPerLook) {
      if (ticket != nullptr && ticket->Cancelled()) return nullptr;
      copies->MakeFinestRows(picture, y, y + kRowsPerLook);
    }
    if (!copies->MakeCoarserLevels(ticket)) return nullptr;
    return copies;
  } catch (const std::bad_alloc&) {
    return std::make_shared<const ReducedCopies>();
  }
}

ReducedCopies::LevelRows::LevelRows(const Bitmap& picture, int level)
    : level_(level), maker_(std::make_unique<RowMaker>(picture, level)) {}

ReducedCopies::LevelRows::~LevelRows() = default;

void ReducedCopies::LevelRows::Row(std::int32_t r, std::int64_t x0, std::int64_t x1, std::uint32_t* out) {
  maker_->Row(level_, r, x0, x1, out);
}

}  // namespace punctara
