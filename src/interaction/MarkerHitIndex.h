// Finds the topmost marker under a point quickly: a grid of buckets over the
// markers' corners, keyed by the table's slots, so that after a change only
// the slots it named are looked at directly until there are too many of them
// and the grid is built anew.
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
  // Brings the grid up to date first when the table changed since the last call.
  std::int32_t TopmostAt(const MarkerTable& table, std::int64_t x, std::int64_t y);

  // Changed slots checked one by one at each query before the grid is built
  // anew.
  static constexpr std::uint32_t kMostStale = 128;

 private:
  void Refresh(const MarkerTable& table);
  void Build(const MarkerTable& table);
  bool Stale(std::uint32_t slot) const { return slot >= stale_.First && slot <= stale_.Last; }

  bool built_ = false;
  std::uint64_t version_ = 0;
  // Slots changed since the grid was built: the grid's entries for them may
  // be wrong, so they are skipped there and the table is asked directly.
  SlotRange stale_;
  std::int64_t minLeft_ = 0;
  std::int64_t minTop_ = 0;
  int shift_ = 0;             // a grid cell's side is 2^shift_, never less than the largest marker
  std::int64_t maxSize_ = 0;  // largest marker side
  std::int64_t columns_ = 0;
  std::int64_t rows_ = 0;
  std::vector<std::uint32_t> cellStart_;  // per cell, index of its first entry; one extra at the end
  std::vector<std::uint32_t> entries_;    // slots, ascending within each cell
};

}  // namespace punctara
