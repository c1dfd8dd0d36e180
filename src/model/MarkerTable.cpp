#include "model/MarkerTable.h"

#include <algorithm>

#include "common/Wrap32.h"

namespace punctara {

namespace {

std::int64_t Limit(std::int64_t v, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(v, high));
}

}  // namespace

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
  // Both ends allowed: the centre may lie on the far edge, one past the last pixel.
  const std::int64_t cx = Limit(x, 0, std::max<std::int64_t>(0, extent.Width));
  const std::int64_t cy = Limit(y, 0, std::max<std::int64_t>(0, extent.Height));
  Marker m;
  m.Width = size;
  m.Height = size;
  m.Left = Wrap32(cx - size / 2);
  m.Top = Wrap32(cy - size / 2);
  m.FillColour = ClassColour(cls);
  markers_.push_back(m);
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
  for (Marker& m : markers_) {
    const std::int64_t cx = CentreX(m);
    const std::int64_t cy = CentreY(m);
    // cx - size / 2 wraps back to the 32-bit corner whose centre is cx.
    m.Width = size;
    m.Height = size;
    m.Left = Wrap32(cx - size / 2);
    m.Top = Wrap32(cy - size / 2);
  }
  Changed();
}

void MarkerTable::MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top) {
  if (position < 1 || position > Count()) return;
  Marker& m = markers_[static_cast<std::size_t>(position - 1)];
  m.Left = left;
  m.Top = top;
  Changed();
}

}  // namespace punctara
