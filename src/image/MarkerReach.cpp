// A maximum tree over the markers' right and bottom edges, by table position.
#include "image/MarkerReach.h"

#include <algorithm>

namespace punctara {

void MarkerReach::Combine(std::size_t node) {
  const Edges& a = tree_[2 * node];
  const Edges& b = tree_[2 * node + 1];
  tree_[node] = {std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

void MarkerReach::Rebuild(std::span<const Marker> markers) {
  leaves_ = 1;
  while (leaves_ < markers.size()) leaves_ *= 2;
  tree_.assign(2 * leaves_, Edges{});
  for (std::size_t i = 0; i < markers.size(); ++i) tree_[leaves_ + i] = Of(markers[i]);
  for (std::size_t node = leaves_ - 1; node >= 1; --node) Combine(node);
}

void MarkerReach::Update(std::span<const Marker> markers, std::int32_t first, std::int32_t last) {
  if (markers.size() > leaves_ || first < 1) {
    // Grows by doubling, so appends cost little on average.
    Rebuild(markers);
    return;
  }
  auto lo = static_cast<std::size_t>(first - 1);
  auto hi = std::min(static_cast<std::size_t>(std::max(first, last) - 1), leaves_ - 1);
  for (std::size_t i = lo; i <= hi; ++i) tree_[leaves_ + i] = i < markers.size() ? Of(markers[i]) : Edges{};
  // Up the tree over the nodes above the changed leaves only.
  lo = (leaves_ + lo) / 2;
  hi = (leaves_ + hi) / 2;
  while (lo >= 1) {
    for (std::size_t node = lo; node <= hi; ++node) Combine(node);
    lo /= 2;
    hi /= 2;
  }
}

}  // namespace punctara
