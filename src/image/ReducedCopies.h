// Reduced copies of the picture for a view zoomed below 100 %: level k is the
// picture halved k times, each pixel the mean of the 2 x 2 pixels above it (at
// an odd edge, of those that exist). They are made once per picture content,
// so that a paint filters a few pixels per screen pixel from the level just
// finer than the zoom instead of the whole picture. Made, they never change:
// a worker makes them and the view takes them over whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/BackgroundWork.h"
#include "image/Bitmap.h"

namespace punctara {

class ReducedCopies {
 public:
  // Pixels are 4 bytes: blue, green, red, 0xFF; rows are Width pixels apart.
  struct Level {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Every pixel is written when the level is made, so the store is not
    // cleared first.
    std::unique_ptr<std::uint32_t[]> Pixels;
    std::uint32_t* Row(std::int32_t y) { return Pixels.get() + static_cast<std::size_t>(y) * Width; }
    const std::uint32_t* Row(std::int32_t y) const { return Pixels.get() + static_cast<std::size_t>(y) * Width; }
  };

  // What all levels together may hold. The finest levels are left out until
  // the rest fit (a 50-megapixel picture starts at level 2, a 200-megapixel
  // one at level 3), so a huge picture costs a few per cent more memory, not
  // a third more; a zoom whose level is left out filters the picture itself.
  static constexpr std::size_t kBudgetBytes = std::size_t{64} << 20;
  // The finest level the copies of a picture of this size start at; 0 when
  // the picture is too small to be halved.
  static int FinestLevelFor(std::int32_t width, std::int32_t height, std::size_t budget = kBudgetBytes);

  // Makes every level from the finest the budget allows down to 1 x 1. An
  // empty picture, an unknown pixel format or a lack of memory leaves no
  // levels: the view then samples the picture itself. Null when `ticket` was
  // cancelled on the way.
  static std::shared_ptr<const ReducedCopies> Make(const Bitmap& picture, const WorkTicket* ticket = nullptr,
                                                   std::size_t budget = kBudgetBytes);

  // Level k, FinestLevel() <= k <= CoarsestLevel().
  const Level& At(int k) const { return levels_[static_cast<std::size_t>(k - finest_)]; }
  bool Has(int k) const { return k >= finest_ && k - finest_ < static_cast<int>(levels_.size()); }
  int FinestLevel() const { return levels_.empty() ? 0 : finest_; }
  int CoarsestLevel() const { return levels_.empty() ? 0 : finest_ + static_cast<int>(levels_.size()) - 1; }
  std::size_t Bytes() const;

  // The steps of Make, for a maker that runs the first level in bands on
  // several workers: the empty store of the finest level (none when the
  // picture has no copies; throws std::bad_alloc), its rows [from, to) from
  // the picture, then the coarser levels from it. Rows of one level may be
  // made at the same time on different threads.
  static std::shared_ptr<ReducedCopies> Start(const Bitmap& picture, std::size_t budget = kBudgetBytes);
  void MakeFinestRows(const Bitmap& picture, std::int32_t from, std::int32_t to);
  // False when `ticket` was cancelled on the way.
  bool MakeCoarserLevels(const WorkTicket* ticket);
  std::int32_t FinestHeight() const { return levels_.empty() ? 0 : levels_.front().Height; }

 private:
  class RowMaker;

 public:
  // Rows of a level (>= 1) the copies leave out, made from the picture as a
  // paint asks for them: the same pixels the level would hold.
  class LevelRows {
   public:
    LevelRows(const Bitmap& picture, int level);
    ~LevelRows();
    // Columns [x0, x1) of the level's row r into out[0 .. x1 - x0).
    void Row(std::int32_t r, std::int64_t x0, std::int64_t x1, std::uint32_t* out);

   private:
    int level_;
    std::unique_ptr<RowMaker> maker_;
  };

 private:
  std::vector<Level> levels_;
  int finest_ = 1;
};

}  // namespace punctara
