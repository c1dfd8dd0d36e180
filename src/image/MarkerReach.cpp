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
  following_ = false;
  leaves_ = 1;
  while (leaves_ < markers.size()) leaves_ *= 2;
  tree_.assign(2 * leaves_, Edges{});
  for (std::size_t i = 0; i < markers.size(); ++i) tree_[leaves_ + i] = Of(markers[i]);
  for (std::size_t node = leaves_ - 1; node >= 1; --node) Combine(node);
}

void MarkerReach::Update(std::span<const Marker> markers, std::int32_t first, std::int32_t last) {
  if (markers.size() > leaves_ || first < 1 || following_) {
    // Grows by doubling, so appends cost little on average.
    Rebuild(markers);
    return;
  }
  auto lo = static_cast<std::size_t>(first - 1);
  auto hi = std::min(static_cast<std::size_t>(std::max(first, last) - 1), leaves_ - 1);
  for (std::size_t i = lo; i <= hi; ++i) tree_[leaves_ + i] = i < markers.size() ? Of(markers[i]) : Edges{};
  CombineAbove(lo, hi);
}

void MarkerReach::CombineAbove(std::size_t lo, std::size_t hi) {
  // Up the tree over the nodes above the changed leaves only. Every node is
  // combined after each of its children that changed, also where leaves lie
  // at two depths (a leaf count that is no power of two).
  // The range's ends can reach the root a level apart.
  lo = (leaves_ + lo) / 2;
  hi = (leaves_ + hi) / 2;
  while (hi >= 1) {
    for (std::size_t node = std::max<std::size_t>(lo, 1); node <= hi; ++node) Combine(node);
    lo /= 2;
    hi /= 2;
  }
}

void MarkerReach::Follow(const MarkerTable& table) {
  const std::optional<SlotRange> changed =
      following_ && leaves_ == table.SlotCount() ? table.SlotsChangedSince(version_) : std::nullopt;
  following_ = true;
  version_ = table.MarkSeen();
  if (!changed) {
    // Every node is written once: the leaves, then the nodes above them.
    leaves_ = table.SlotCount();
    tree_.resize(2 * leaves_);
    const std::size_t first = table.FirstSlot();
    const std::size_t end = first + table.Count();
    std::fill(tree_.begin() + static_cast<std::ptrdiff_t>(leaves_),
              tree_.begin() + static_cast<std::ptrdiff_t>(leaves_ + first), Edges{});
    for (std::size_t slot = first; slot < end; ++slot)
      tree_[leaves_ + slot] = Of(table.AtSlot(static_cast<std::uint32_t>(slot)));
    std::fill(tree_.begin() + static_cast<std::ptrdiff_t>(leaves_ + end), tree_.end(), Edges{});
    for (std::size_t node = leaves_; node-- > 1;) Combine(node);
    return;
  }
  if (changed->Empty()) return;
  for (std::uint32_t slot = changed->First; slot <= changed->Last; ++slot)
    tree_[leaves_ + slot] = table.InUse(slot) ? Of(table.AtSlot(slot)) : Edges{};
  CombineAbove(changed->First, changed->Last);
}

}  // namespace punctara
