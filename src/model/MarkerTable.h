// The marker table: the ordered markers and the four class counters, which
// the document owns. Marker squares are held in image coordinates; only the
// view adds the image's origin. Every change is reported to one observer, the
// document, which passes it on to the counter fields and the screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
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

// Room for markers that is written only where markers are put: the spare
// room of a new layout costs nothing until used.
class MarkerRoom {
 public:
  MarkerRoom() = default;
  explicit MarkerRoom(std::size_t size)
      : data_(size > 0 ? static_cast<Marker*>(::operator new(size * sizeof(Marker))) : nullptr), size_(size) {}
  Marker* begin() const { return data_.get(); }
  Marker* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  Marker& operator[](std::size_t i) const { return data_.get()[i]; }
  void swap(MarkerRoom& other) noexcept {
    data_.swap(other.data_);
    std::swap(size_, other.size_);
  }

 private:
  struct Free {
    void operator()(Marker* p) const { ::operator delete(p); }
  };
  std::unique_ptr<Marker, Free> data_;
  std::size_t size_ = 0;
};

// Slots First..Last of a table (none when First > Last).
struct SlotRange {
  std::uint32_t First = 1;
  std::uint32_t Last = 0;
  bool Empty() const { return First > Last; }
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

  std::uint16_t Count() const { return static_cast<std::uint16_t>(end_ - begin_); }
  std::uint16_t Counter(MarkerClass cls) const { return counters_[static_cast<std::size_t>(cls)]; }
  // The marker at position 1..count.
  const Marker& At(std::int32_t position) const { return store_[begin_ + static_cast<std::size_t>(position - 1)]; }
  // All markers in table order (position 1 first).
  std::span<const Marker> Markers() const { return {store_.data() + begin_, end_ - begin_}; }
  // Bumped by every change, so views can cache what they derive from the table.
  std::uint64_t Version() const { return version_; }
  // A view that has brought itself up to date says so here and keeps the
  // version returned. The next change then starts an entry of its own in the
  // change log instead of joining one the view already took, so the view is
  // told only of what changed after it looked. Views hold the table const;
  // this note of having been seen is all they change.
  std::uint64_t MarkSeen() const {
    seen_ = true;
    return version_;
  }

  // Slots are where the table keeps its markers: positions 1..count are slots
  // FirstSlot()..FirstSlot() + count - 1, so slots order markers as positions
  // do. A marker keeps its slot while it stays in the table and no change
  // names its slot, so what a view derives from the table can be kept per
  // slot and brought up to date from the slots a change names alone, however
  // many positions moved (removing the first marker moves every later
  // position but changes only the removed marker's slot).
  std::uint32_t FirstSlot() const { return static_cast<std::uint32_t>(begin_); }
  std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(store_.size()); }
  bool InUse(std::uint32_t slot) const { return slot >= begin_ && slot < end_; }
  // The marker in a slot in use.
  const Marker& AtSlot(std::uint32_t slot) const { return store_[slot]; }
  // The slots whose marker changed, came or went after the table's version
  // `since`; nothing when the table no longer knows (long ago, or every
  // marker went to another slot), and then every slot counts as changed.
  std::optional<SlotRange> SlotsChangedSince(std::uint64_t since) const;

 private:
  // What one or more changes in a row did to the slots: the versions
  // From + 1..To changed the slots in Slots, or moved every marker (All).
  struct SlotChange {
    std::uint64_t From = 0;
    std::uint64_t To = 0;
    SlotRange Slots;
    bool All = false;
  };
  static constexpr std::size_t kLogLength = 16;

  void Changed(SlotRange slots, bool all = false);
  void SetCounter(MarkerClass cls, std::uint16_t value);
  // Makes room for `n` markers before the marker at `index` (0-based, up to
  // count), moving the markers on the shorter side; returns the slot of the
  // first new place and widens `touched` by every slot whose marker moved.
  // Sets `all` when it had to move every marker to new slots.
  std::size_t Open(std::size_t index, std::size_t n, SlotRange& touched, bool& all);
  // Where an empty table starts in its room.
  std::size_t EmptyStart() const;
  // Takes out the `n` markers from `index` on, moving the shorter side.
  void Close(std::size_t index, std::size_t n, SlotRange& touched);

  SizeSource markerSize_;
  ExtentSource imageExtent_;
  MarkerTableObserver* observer_ = nullptr;
  // The markers lie in store_[begin_, end_), with room on both sides, so that
  // taking out or putting in near either end moves only the few markers
  // between the place and that end.
  MarkerRoom store_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::array<std::uint16_t, kClassCount> counters_{};
  std::uint64_t version_ = 0;
  std::array<SlotChange, kLogLength> log_{};
  std::size_t logSize_ = 0;  // entries in use, the newest at log_[(logHead_ + logSize_ - 1) % kLogLength]
  std::size_t logHead_ = 0;
  // A view marked itself up to date (MarkSeen) since the log's newest entry was made.
  mutable bool seen_ = false;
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
