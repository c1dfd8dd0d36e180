#include "model/MarkerTable.h"

#include <algorithm>

#include "common/Wrap32.h"

namespace punctara {

namespace {

std::int64_t Limit(std::int64_t v, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(v, high));
}

}  // namespace

Marker PlacedMarker(MarkerClass cls, std::int32_t x, std::int32_t y, std::int32_t size, ImageExtent extent) {
  // Both ends allowed: the centre may lie on the far edge, one past the last pixel.
  const std::int64_t cx = Limit(x, 0, std::max<std::int64_t>(0, extent.Width));
  const std::int64_t cy = Limit(y, 0, std::max<std::int64_t>(0, extent.Height));
  Marker m;
  m.Width = size;
  m.Height = size;
  m.Left = Wrap32(cx - size / 2);
  m.Top = Wrap32(cy - size / 2);
  m.FillColour = ClassColour(cls);
  return m;
}

Marker ResizedMarker(const Marker& m, std::int32_t size) {
  const std::int64_t cx = CentreX(m);
  const std::int64_t cy = CentreY(m);
  // cx - size / 2 wraps back to the 32-bit corner whose centre is cx.
  Marker out = m;
  out.Width = size;
  out.Height = size;
  out.Left = Wrap32(cx - size / 2);
  out.Top = Wrap32(cy - size / 2);
  return out;
}

MarkerTable::MarkerTable(SizeSource markerSize, ExtentSource imageExtent)
    : markerSize_(std::move(markerSize)), imageExtent_(std::move(imageExtent)) {}

void MarkerTable::Changed() {
  ++version_;
  if (observer_) observer_->MarkersChanged();
}

void MarkerTable::SetCounter(MarkerClass cls, std::uint16_t value) {
  counters_[static_cast<std::size_t>(cls)] = value;
  if (observer_) observer_->CounterChanged(cls, value);
}

void MarkerTable::AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y) {
  if (markers_.size() >= kCapacity) return;
  const ImageExtent extent = imageExtent_();
  const std::int32_t size = markerSize_();
  markers_.push_back(PlacedMarker(cls, x, y, size, extent));
  SetCounter(cls, static_cast<std::uint16_t>(Counter(cls) + 1));
  Changed();
}

void MarkerTable::RemoveMarkerAt(std::int32_t position) {
  if (position < 1 || position > Count()) return;
  const auto index = static_cast<std::size_t>(position - 1);
  if (const auto cls = ClassOfColour(markers_[index].FillColour))
    SetCounter(*cls, static_cast<std::uint16_t>(Counter(*cls) - 1));
  // Later markers move down one position; sizes are equal for all, so only
  // place and colour move with them.
  markers_.erase(markers_.begin() + static_cast<std::ptrdiff_t>(index));
  Changed();
}

void MarkerTable::RemoveLastMarker() {
  if (markers_.empty()) return;
  RemoveMarkerAt(Count());
}

void MarkerTable::ClearMarkers() {
  markers_.clear();
  for (int i = 0; i < kClassCount; ++i) SetCounter(static_cast<MarkerClass>(i), 0);
  Changed();
}

void MarkerTable::ResizeMarkers() {
  const std::int32_t size = markerSize_();
  for (Marker& m : markers_) m = ResizedMarker(m, size);
  Changed();
}

void MarkerTable::MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top) {
  if (position < 1 || position > Count()) return;
  Marker& m = markers_[static_cast<std::size_t>(position - 1)];
  m.Left = left;
  m.Top = top;
  Changed();
}

void MarkerTable::ReplaceMarkers(std::int32_t position, std::size_t removeCount, std::span<const Marker> insert) {
  const std::size_t count = markers_.size();
  const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(std::max(position, 1) - 1), count);
  removeCount = std::min(removeCount, count - index);
  const std::size_t room = kCapacity - (count - removeCount);
  if (insert.size() > room) insert = insert.first(room);

  std::array<std::int64_t, kClassCount> delta{};
  const auto tally = [&delta](const Marker& m, int sign) {
    if (const auto cls = ClassOfColour(m.FillColour)) delta[static_cast<std::size_t>(*cls)] += sign;
  };
  const auto first = markers_.begin() + static_cast<std::ptrdiff_t>(index);
  for (auto it = first; it != first + static_cast<std::ptrdiff_t>(removeCount); ++it) tally(*it, -1);
  for (const Marker& m : insert) tally(m, +1);

  // Overwrite the common part in place; only the difference moves the tail.
  const std::size_t common = std::min(removeCount, insert.size());
  std::copy(insert.begin(), insert.begin() + static_cast<std::ptrdiff_t>(common), first);
  if (removeCount > common) {
    markers_.erase(first + static_cast<std::ptrdiff_t>(common), first + static_cast<std::ptrdiff_t>(removeCount));
  } else if (insert.size() > common) {
    markers_.insert(first + static_cast<std::ptrdiff_t>(common), insert.begin() + static_cast<std::ptrdiff_t>(common),
                    insert.end());
  }
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    if (delta[static_cast<std::size_t>(i)] != 0)
      SetCounter(cls, static_cast<std::uint16_t>(Counter(cls) + delta[static_cast<std::size_t>(i)]));
  }
  Changed();
}

}  // namespace punctara
