// How far the markers reach to the right and to the bottom, kept up to date
// after each change in work that follows the number of positions (or, when
// following the table, of slots) changed rather than the size of the table.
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
  // Follows `table` by its slots: after the first call only the slots the
  // table changed since the last call are looked at, so taking out the first
  // of many markers costs no more than taking out the last. Mixing this with
  // Rebuild and Update starts over.
  void Follow(const MarkerTable& table);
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
  // Combines the nodes above leaves lo..hi (indices into the leaf row).
  void CombineAbove(std::size_t lo, std::size_t hi);

  // A binary tree in an array: node 1 is the root, leaves start at leaves_,
  // leaf leaves_ + i holds position i + 1 (Follow: slot i). Any number of
  // leaves makes a tree whose root takes in every leaf, the maximum being
  // blind to order.
  std::size_t leaves_ = 0;
  std::vector<Edges> tree_;
  bool following_ = false;  // the leaves are the table's slots as of version_
  std::uint64_t version_ = 0;
};

}  // namespace punctara
