// One undoable change of the marker table: what a command changed, never a
// copy of the whole table. Marker changes are kept as a splice (at Position
// the markers Before were replaced by After), which fits every command:
// placing appends one, removing takes one out, a drag replaces one, Clear all
// and Open image take all of them out, an import appends many, restoring a
// kept set replaces all. A size change keeps only the two sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/MarkerTable.h"

namespace punctara {

enum class StepKind : std::uint8_t {
  PlaceMarker,
  RemoveMarker,
  DragMarker,
  ClearAll,
  ImportMarkers,
  ChangeSize,
  OpenImage,
  RestoreMarkers,
};

// The name of a step as the Undo and Redo entries show it.
std::string_view StepName(StepKind kind);

struct UndoStep {
  StepKind Kind = StepKind::PlaceMarker;
  std::int32_t Position = 1;   // first table position the splice covers
  std::vector<Marker> Before;  // the markers that were there
  std::vector<Marker> After;   // the markers that took their place
  // A size change: the size before and after; the markers follow it.
  std::int32_t SizeBefore = 0;
  std::int32_t SizeAfter = 0;
  // Undo puts Before back with its centres limited to the image rectangle of
  // the time of the undo (markers cleared by Open image go onto the new picture).
  bool LimitOnUndo = false;

  bool ChangesNothing() const;
  // Memory held by the step, for the history's budget.
  std::size_t Bytes() const;
};

}  // namespace punctara
