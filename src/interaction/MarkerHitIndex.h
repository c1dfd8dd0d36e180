// Finds the topmost marker under a point quickly: a grid of buckets over the
// markers' corners, rebuilt whenever the table's version changes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/MarkerTable.h"

namespace punctara {

class MarkerHitIndex {
 public:
  // The highest table position (1-based) whose square contains image point
  // (x, y): Left <= x < Left + Width and Top <= y < Top + Height. 0 for none.
  // Rebuilds the grid first when the table changed since the last call.
  std::int32_t TopmostAt(const MarkerTable& table, std::int64_t x, std::int64_t y);

 private:
  void Build(std::span<const Marker> markers);

  bool built_ = false;
  std::uint64_t version_ = 0;
  std::int64_t minLeft_ = 0;
  std::int64_t minTop_ = 0;
  int shift_ = 0;               // a grid cell's side is 2^shift_, never less than the largest marker
  std::int64_t maxSize_ = 0;    // largest marker side
  std::int64_t columns_ = 0;
  std::int64_t rows_ = 0;
  std::vector<std::uint32_t> cellStart_;  // per cell, index of its first entry; one extra at the end
  std::vector<std::int32_t> entries_;     // positions, ascending within each cell
};

}  // namespace punctara
