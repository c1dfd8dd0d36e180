// Reduced copies of the picture for a view zoomed below 100 %: level k is the
// picture halved k times, each pixel the mean of the 2 x 2 pixels above it (at
// an odd edge, of those that exist). They are made once per picture content,
// so that a paint filters a few pixels per screen pixel from the level just
// finer than the zoom instead of the whole picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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
    const std::uint32_t* Row(std::int32_t y) const { return Pixels.get() + static_cast<std::size_t>(y) * Width; }
  };

  // The picture's content changed: the copies are made again when next asked for.
  void Invalidate() {
    levels_.clear();
    tried_ = false;
  }
  // Whether Build has run since the last Invalidate.
  bool IsBuilt() const { return tried_; }
  // Makes every level from the picture, down to 1 x 1, unless it ran already.
  // An empty picture, an unknown pixel format or a lack of memory leaves no
  // levels: the view then samples the picture itself.
  void Build(const Bitmap& picture);
  // Level k, 1 <= k <= LevelCount(); Build first.
  const Level& At(int k) const { return levels_[static_cast<std::size_t>(k - 1)]; }
  int LevelCount() const { return static_cast<int>(levels_.size()); }

 private:
  void Halve(const Bitmap& picture);

  std::vector<Level> levels_;
  bool tried_ = false;
};

}  // namespace punctara
