// The document: the ordered table of markers and the four class counters.
// Marker squares are held in image coordinates; only the view adds the image's
// origin. Every change is reported to an observer, which keeps the counter
// fields and the screen in step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "model/MarkerClass.h"

namespace punctara {

struct Marker {
  std::int32_t Left = 0;  // top-left corner of the square, image coordinates
  std::int32_t Top = 0;
  std::int32_t Width = 0;  // equals Height, and the same for all markers
  std::int32_t Height = 0;
  Colour FillColour = 0;
};

// Width and height of the image rectangle in which marker centres are kept.
struct ImageExtent {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// The marker AddMarker places for class `cls` at image point (x, y): the
// centre limited to 0..width and 0..height, the square of the given size
// around it.
Marker PlacedMarker(MarkerClass cls, std::int32_t x, std::int32_t y, std::int32_t size, ImageExtent extent);

// The marker given `size` around its unchanged centre (ResizeMarkers' rule).
Marker ResizedMarker(const Marker& m, std::int32_t size);

class MarkerTableObserver {
 public:
  virtual ~MarkerTableObserver() = default;
  // A class counter has a new value: its counter field shows it now.
  virtual void CounterChanged(MarkerClass cls, std::uint16_t value) = 0;
  // Markers were added, removed, moved or resized.
  virtual void MarkersChanged() = 0;
};

class MarkerTable {
 public:
  static constexpr std::uint16_t kCapacity = 65535;
  using SizeSource = std::function<std::int32_t()>;
  using ExtentSource = std::function<ImageExtent()>;

  // The marker size and the image rectangle are read at each use.
  MarkerTable(SizeSource markerSize, ExtentSource imageExtent);

  void SetObserver(MarkerTableObserver* observer) { observer_ = observer; }

  // Places a marker centred on image point (x, y), limited to 0..width and
  // 0..height. Does nothing when the table is full.
  void AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y);
  // Removes the marker at position 1..count; later markers move down one place.
  void RemoveMarkerAt(std::int32_t position);
  void RemoveLastMarker();
  void ClearMarkers();
  // Gives every marker the current marker size around its unchanged centre.
  void ResizeMarkers();
  // A drag sets a marker's corner directly.
  void MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top);
  // Replaces the `removeCount` markers from `position` (1..count + 1) on with
  // `insert`, as one change; the counters follow. Undo, redo and restoring a
  // kept set put markers back this way. Ranges are cut to the table and to its
  // capacity.
  void ReplaceMarkers(std::int32_t position, std::size_t removeCount, std::span<const Marker> insert);

  std::uint16_t Count() const { return static_cast<std::uint16_t>(markers_.size()); }
  std::uint16_t Counter(MarkerClass cls) const { return counters_[static_cast<std::size_t>(cls)]; }
  // The marker at position 1..count.
  const Marker& At(std::int32_t position) const { return markers_[static_cast<std::size_t>(position - 1)]; }
  // All markers in table order (position 1 first).
  std::span<const Marker> Markers() const { return markers_; }
  // Bumped by every change, so views can cache what they derive from the table.
  std::uint64_t Version() const { return version_; }

 private:
  void Changed();
  void SetCounter(MarkerClass cls, std::uint16_t value);

  SizeSource markerSize_;
  ExtentSource imageExtent_;
  MarkerTableObserver* observer_ = nullptr;
  std::vector<Marker> markers_;
  std::array<std::uint16_t, kClassCount> counters_{};
  std::uint64_t version_ = 0;
};

// Centre of a marker (the centre rule: div truncates toward zero), in 32-bit
// arithmetic like the stored corner, so that resizing never moves a centre.
inline std::int32_t CentreX(const Marker& m) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(m.Left) + static_cast<std::uint32_t>(m.Width / 2));
}
inline std::int32_t CentreY(const Marker& m) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(m.Top) + static_cast<std::uint32_t>(m.Height / 2));
}

}  // namespace punctara
