// How far the markers reach to the right and to the bottom, kept up to date
// after each change in work that follows the number of positions changed
// rather than the size of the table.
#pragma once

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "model/MarkerTable.h"

namespace punctara {

class MarkerReach {
 public:
  // Takes every marker anew.
  void Rebuild(std::span<const Marker> markers);
  // Positions first..last (1-based) may differ from the last call; `markers`
  // is the whole table now. Positions past its end are gone.
  void Update(std::span<const Marker> markers, std::int32_t first, std::int32_t last);
  // The right and bottom edges farthest out, or kNone without markers.
  std::int64_t Right() const { return tree_.empty() ? kNone : tree_[1].Right; }
  std::int64_t Bottom() const { return tree_.empty() ? kNone : tree_[1].Bottom; }

  static constexpr std::int64_t kNone = INT64_MIN;

 private:
  struct Edges {
    std::int64_t Right = kNone;
    std::int64_t Bottom = kNone;
  };
  static Edges Of(const Marker& m) { return {std::int64_t{m.Left} + m.Width, std::int64_t{m.Top} + m.Height}; }
  void Combine(std::size_t node);

  // A binary tree in an array: node 1 is the root, leaves start at leaves_,
  // leaf leaves_ + i holds position i + 1.
  std::size_t leaves_ = 0;
  std::vector<Edges> tree_;
};

}  // namespace punctara
