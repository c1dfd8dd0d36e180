// Grid of buckets over the markers' corners for topmost-first hit tests.
#include "interaction/MarkerHitIndex.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

namespace punctara {

namespace {

bool Hittable(const Marker& m) { return m.Width > 0 && m.Height > 0; }

bool Contains(const Marker& m, std::int64_t x, std::int64_t y) {
  return m.Left <= x && x < std::int64_t{m.Left} + m.Width && m.Top <= y && y < std::int64_t{m.Top} + m.Height;
}

}  // namespace

void MarkerHitIndex::Build(const MarkerTable& table) {
  const std::span<const Marker> markers = table.Markers();
  const std::uint32_t firstSlot = table.FirstSlot();
  entries_.clear();
  cellStart_.clear();
  maxSize_ = 0;
  std::int64_t maxLeft = std::numeric_limits<std::int64_t>::min(), maxTop = maxLeft;
  minLeft_ = std::numeric_limits<std::int64_t>::max();
  minTop_ = minLeft_;
  std::size_t count = 0;
  for (const Marker& m : markers) {
    if (!Hittable(m)) continue;
    ++count;
    maxSize_ = std::max<std::int64_t>({maxSize_, m.Width, m.Height});
    minLeft_ = std::min<std::int64_t>(minLeft_, m.Left);
    minTop_ = std::min<std::int64_t>(minTop_, m.Top);
    maxLeft = std::max<std::int64_t>(maxLeft, m.Left);
    maxTop = std::max<std::int64_t>(maxTop, m.Top);
  }
  if (count == 0) return;

  // A cell never smaller than a marker keeps a query to at most 2 x 2 cells;
  // cells grow until there are at most about two per marker. Their side is a
  // power of two, so finding a cell is a shift.
  const auto budget = static_cast<std::int64_t>(2 * count + 16);
  shift_ = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(maxSize_ - 1)));
  for (;;) {
    columns_ = ((maxLeft - minLeft_) >> shift_) + 1;
    rows_ = ((maxTop - minTop_) >> shift_) + 1;
    if (columns_ <= budget && rows_ <= budget && columns_ * rows_ <= budget) break;
    ++shift_;
  }

  // Counting sort of slots by cell; slots stay ascending in each cell.
  const auto cells = static_cast<std::size_t>(columns_ * rows_);
  cellStart_.assign(cells + 1, 0);
  const auto cellOf = [this](const Marker& m) {
    return static_cast<std::size_t>(((m.Top - minTop_) >> shift_) * columns_ + ((m.Left - minLeft_) >> shift_));
  };
  for (const Marker& m : markers)
    if (Hittable(m)) ++cellStart_[cellOf(m) + 1];
  for (std::size_t i = 1; i <= cells; ++i) cellStart_[i] += cellStart_[i - 1];
  entries_.resize(count);
  std::vector<std::uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t i = 0; i < markers.size(); ++i)
    if (Hittable(markers[i])) entries_[next[cellOf(markers[i])]++] = firstSlot + static_cast<std::uint32_t>(i);
}

void MarkerHitIndex::Refresh(const MarkerTable& table) {
  if (built_ && version_ == table.Version()) return;
  if (built_) {
    if (const std::optional<SlotRange> changed = table.SlotsChangedSince(version_)) {
      version_ = table.MarkSeen();
      if (!changed->Empty())
        stale_ = stale_.Empty()
                     ? *changed
                     : SlotRange{std::min(stale_.First, changed->First), std::max(stale_.Last, changed->Last)};
      if (stale_.Empty() || stale_.Last - stale_.First < kMostStale) return;
    }
  }
  Build(table);
  version_ = table.MarkSeen();
  stale_ = {};
  built_ = true;
}

std::int32_t MarkerHitIndex::TopmostAt(const MarkerTable& table, std::int64_t x, std::int64_t y) {
  Refresh(table);
  const std::uint32_t firstSlot = table.FirstSlot();
  const std::uint32_t endSlot = firstSlot + table.Count();
  // The best slot so far plus one, 0 for none.
  std::uint32_t best = 0;
  // Changed slots straight from the table, topmost first.
  if (!stale_.Empty()) {
    const std::uint32_t lo = std::max(stale_.First, firstSlot);
    for (std::uint32_t slot = std::min(stale_.Last + 1, endSlot); slot > lo; --slot) {
      if (Contains(table.AtSlot(slot - 1), x, y)) {
        best = slot;
        break;
      }
    }
  }
  if (!entries_.empty()) {
    // Squares that can contain x have their left edge in x - maxSize + 1 .. x.
    // (Shifting a negative value right rounds toward minus infinity.)
    const std::int64_t firstColumn = std::max<std::int64_t>(0, (x - maxSize_ + 1 - minLeft_) >> shift_);
    const std::int64_t lastColumn = std::min<std::int64_t>(columns_ - 1, (x - minLeft_) >> shift_);
    const std::int64_t firstRow = std::max<std::int64_t>(0, (y - maxSize_ + 1 - minTop_) >> shift_);
    const std::int64_t lastRow = std::min<std::int64_t>(rows_ - 1, (y - minTop_) >> shift_);
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
      for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
        const auto cell = static_cast<std::size_t>(row * columns_ + column);
        for (std::uint32_t k = cellStart_[cell + 1]; k > cellStart_[cell]; --k) {
          const std::uint32_t slot = entries_[k - 1];
          if (slot < best) break;
          // A slot the table changed since the grid was built was asked above.
          if (Stale(slot)) continue;
          if (Contains(table.AtSlot(slot), x, y)) {
            best = slot + 1;
            break;
          }
        }
      }
    }
  }
  return best == 0 ? 0 : static_cast<std::int32_t>(best - firstSlot);
}

}  // namespace punctara
