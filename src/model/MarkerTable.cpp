// The marker table's edits, its counters, and the log of which slots each
// change touched.
#include "model/MarkerTable.h"

#include <algorithm>

#include "common/Clamp.h"
#include "common/Wrap32.h"

namespace punctara {

Marker PlacedMarker(MarkerClass cls, std::int32_t x, std::int32_t y, std::int32_t size, ImageExtent extent) {
  // Both ends allowed: the centre may lie on the far edge, one past the last pixel.
  const std::int64_t cx = ClampTo(x, 0, extent.Width);
  const std::int64_t cy = ClampTo(y, 0, extent.Height);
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

namespace {

SlotRange Join(SlotRange a, SlotRange b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.First, b.First), std::max(a.Last, b.Last)};
}

SlotRange Slots(std::size_t first, std::size_t count) {
  if (count == 0) return {};
  return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(first + count - 1)};
}

// Changes in a row whose slots together span fewer than this many, or touch
// while no view looks, are logged as one, so a drag, a run of clicks or an
// import does not push older changes out.
constexpr std::uint32_t kJoinSpan = 64;

// Markers that may move to the side with room even though the other side is
// shorter, rather than laying out the whole table anew.
constexpr std::size_t kFewToMove = 256;

// A new layout gives twice the markers' room up to this many slots (a full
// table and a quarter more), which the slot-keyed views are built over.
constexpr std::size_t kMostRoom = MarkerTable::kCapacity + MarkerTable::kCapacity / 4;

}  // namespace

void MarkerTable::Changed(SlotRange slots, bool all) {
  const std::uint64_t from = version_++;
  SlotChange* newest = logSize_ > 0 ? &log_[(logHead_ + logSize_ - 1) % kLogLength] : nullptr;
  const SlotRange joined = newest ? Join(newest->Slots, slots) : slots;
  // A change joins a wide entry only while no view has seen it; a view that
  // has would otherwise be handed the whole entry again for a small change.
  const bool touches = !slots.Empty() && newest && !newest->Slots.Empty() && slots.First <= newest->Slots.Last + 1 &&
                       newest->Slots.First <= slots.Last + 1;
  const bool joins =
      newest && !all && !newest->All &&
      ((!slots.Empty() && joined.Last - joined.First < kJoinSpan) || (!seen_ && (touches || slots.Empty())));
  seen_ = false;
  if (joins) {
    newest->To = version_;
    newest->Slots = joined;
  } else {
    if (logSize_ == kLogLength) {
      logHead_ = (logHead_ + 1) % kLogLength;
      --logSize_;
    }
    log_[(logHead_ + logSize_++) % kLogLength] = {from, version_, slots, all};
  }
  if (observer_) observer_->MarkersChanged();
}

std::optional<SlotRange> MarkerTable::SlotsChangedSince(std::uint64_t since) const {
  if (since == version_) return SlotRange{};
  if (since > version_) return std::nullopt;
  SlotRange changed;
  for (std::size_t i = logSize_; i-- > 0;) {
    const SlotChange& entry = log_[(logHead_ + i) % kLogLength];
    if (entry.All) return std::nullopt;
    changed = Join(changed, entry.Slots);
    if (entry.From <= since) return changed;
  }
  return std::nullopt;
}

std::size_t MarkerTable::Open(std::size_t index, std::size_t n, SlotRange& touched, bool& all) {
  const std::size_t count = end_ - begin_;
  const std::size_t back = store_.size() - end_;
  const auto at = [this](std::size_t slot) { return store_.begin() + static_cast<std::ptrdiff_t>(slot); };
  // The markers before the place move when they are the fewer, or when only
  // the front has room and they are few; otherwise those after it.
  bool moveFront = false, moveBack = false;
  if (index < count - index) {
    moveFront = begin_ >= n;
    moveBack = !moveFront && back >= n && count - index <= kFewToMove;
  } else {
    moveBack = back >= n;
    moveFront = !moveBack && begin_ >= n && index <= kFewToMove;
  }
  if (moveFront) {
    std::move(at(begin_), at(begin_ + index), at(begin_ - n));
    begin_ -= n;
    touched = Join(touched, Slots(begin_, index + n));
    return begin_ + index;
  }
  if (moveBack) {
    std::move_backward(at(begin_ + index), at(end_), at(end_ + n));
    touched = Join(touched, Slots(begin_ + index, count - index + n));
    end_ += n;
    return begin_ + index;
  }
  // No room on the side that should move: every marker moves into a store of
  // twice their number (but at most a full table and a quarter, and at least
  // 64 to spare), with a quarter of the spare room in front, since appending
  // is the common case. Markers taken from the front and put at the back in
  // turn come here once every many thousand changes.
  const std::size_t total = count + n;
  const std::size_t capacity = std::max<std::size_t>({total + 64, std::min(2 * total, kMostRoom), store_.size()});
  const std::size_t first = (capacity - total) / 4;
  MarkerRoom store(capacity);
  std::copy(at(begin_), at(begin_ + index), store.begin() + static_cast<std::ptrdiff_t>(first));
  std::copy(at(begin_ + index), at(end_), store.begin() + static_cast<std::ptrdiff_t>(first + index + n));
  store_.swap(store);
  begin_ = first;
  end_ = first + total;
  all = true;
  return begin_ + index;
}

void MarkerTable::Close(std::size_t index, std::size_t n, SlotRange& touched) {
  const std::size_t count = end_ - begin_;
  const auto at = [this](std::size_t slot) { return store_.begin() + static_cast<std::ptrdiff_t>(slot); };
  if (index < count - index - n) {
    // The markers before the gap move n slots towards the back.
    std::move_backward(at(begin_), at(begin_ + index), at(begin_ + index + n));
    touched = Join(touched, Slots(begin_, index + n));
    begin_ += n;
  } else {
    std::move(at(begin_ + index + n), at(end_), at(begin_ + index));
    touched = Join(touched, Slots(begin_ + index, count - index));
    end_ -= n;
  }
  if (begin_ == end_) begin_ = end_ = EmptyStart();
}

std::size_t MarkerTable::EmptyStart() const {
  // Most room behind, where clicks and imports add markers; a little in front.
  return std::min<std::size_t>(store_.size() / 4, kFewToMove);
}

void MarkerTable::SetCounter(MarkerClass cls, std::uint16_t value) {
  counters_[static_cast<std::size_t>(cls)] = value;
  if (observer_) observer_->CounterChanged(cls, value);
}

void MarkerTable::AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y) {
  if (Count() >= kCapacity) return;
  const ImageExtent extent = imageExtent_();
  const std::int32_t size = markerSize_();
  const Marker marker = PlacedMarker(cls, x, y, size, extent);
  SlotRange touched;
  bool all = false;
  if (end_ < store_.size()) {
    touched = Slots(end_, 1);
    store_[end_++] = marker;
  } else {
    store_[Open(Count(), 1, touched, all)] = marker;
  }
  SetCounter(cls, static_cast<std::uint16_t>(Counter(cls) + 1));
  Changed(touched, all);
}

void MarkerTable::RemoveMarkerAt(std::int32_t position) {
  if (position < 1 || position > Count()) return;
  const auto index = static_cast<std::size_t>(position - 1);
  if (const auto cls = ClassOfColour(At(position).FillColour))
    SetCounter(*cls, static_cast<std::uint16_t>(Counter(*cls) - 1));
  // Later markers move down one position; sizes are equal for all, so only
  // place and colour move with them.
  SlotRange touched;
  Close(index, 1, touched);
  Changed(touched);
}

void MarkerTable::RemoveLastMarker() {
  if (Count() == 0) return;
  RemoveMarkerAt(Count());
}

void MarkerTable::ClearMarkers() {
  const SlotRange touched = Slots(begin_, end_ - begin_);
  begin_ = end_ = EmptyStart();
  for (int i = 0; i < kClassCount; ++i) SetCounter(static_cast<MarkerClass>(i), 0);
  Changed(touched);
}

void MarkerTable::ResizeMarkers() {
  const std::int32_t size = markerSize_();
  for (std::size_t slot = begin_; slot < end_; ++slot) store_[slot] = ResizedMarker(store_[slot], size);
  Changed(Slots(begin_, end_ - begin_));
}

void MarkerTable::MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top) {
  if (position < 1 || position > Count()) return;
  const std::size_t slot = begin_ + static_cast<std::size_t>(position - 1);
  Marker& m = store_[slot];
  m.Left = left;
  m.Top = top;
  Changed(Slots(slot, 1));
}

void MarkerTable::ReplaceMarkers(std::int32_t position, std::size_t removeCount, std::span<const Marker> insert) {
  const std::size_t count = Count();
  const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(std::max(position, 1) - 1), count);
  removeCount = std::min(removeCount, count - index);
  const std::size_t room = kCapacity - (count - removeCount);
  if (insert.size() > room) insert = insert.first(room);

  std::array<std::int64_t, kClassCount> delta{};
  const auto tally = [&delta](const Marker& m, int sign) {
    if (const auto cls = ClassOfColour(m.FillColour)) delta[static_cast<std::size_t>(*cls)] += sign;
  };
  const std::span<const Marker> removed = Markers().subspan(index, removeCount);
  for (const Marker& m : removed) tally(m, -1);
  for (const Marker& m : insert) tally(m, +1);

  // Overwrite the common part in place; only the difference moves markers,
  // those on the shorter side of the place.
  const std::size_t common = std::min(removeCount, insert.size());
  const auto slot = [this](std::size_t s) { return store_.begin() + static_cast<std::ptrdiff_t>(s); };
  std::copy(insert.begin(), insert.begin() + static_cast<std::ptrdiff_t>(common), slot(begin_ + index));
  SlotRange touched = Slots(begin_ + index, common);
  bool all = false;
  if (removeCount > common) {
    Close(index + common, removeCount - common, touched);
  } else if (insert.size() > common) {
    const std::size_t first = Open(index + common, insert.size() - common, touched, all);
    std::copy(insert.begin() + static_cast<std::ptrdiff_t>(common), insert.end(), slot(first));
  }
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    if (delta[static_cast<std::size_t>(i)] != 0)
      SetCounter(cls, static_cast<std::uint16_t>(Counter(cls) + delta[static_cast<std::size_t>(i)]));
  }
  Changed(touched, all);
}

}  // namespace punctara
