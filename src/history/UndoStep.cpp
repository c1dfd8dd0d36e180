// One undoable change kept as a splice of the table or a pair of sizes, and
// the memory it takes.
#include "history/UndoStep.h"

#include <algorithm>

namespace punctara {

namespace {

// Order counts as well as content. The four-iterator std::equal also compares lengths, so one
// marker against none differs, while two empty lists match.
bool SameMarkers(const std::vector<Marker>& a, const std::vector<Marker>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Marker& x, const Marker& y) {
    return x.Left == y.Left && x.Top == y.Top && x.Width == y.Width && x.Height == y.Height &&
           x.FillColour == y.FillColour;
  });
}

}  // namespace

std::string_view StepName(StepKind kind) {
  switch (kind) {
    case StepKind::PlaceMarker: return "Place marker";
    case StepKind::RemoveMarker: return "Remove marker";
    case StepKind::DragMarker: return "Drag marker";
    case StepKind::ClearAll: return "Clear all";
    case StepKind::ImportMarkers: return "Import markers";
    case StepKind::ChangeSize: return "Change marker size";
    case StepKind::OpenImage: return "Open image";
    case StepKind::RestoreMarkers: return "Restore markers";
  }
  // Reached only by a value that none of the cases names.
  return "Change";
}

bool UndoStep::ChangesNothing() const {
  // Joined size changes of 20 to 30 and back to 20 leave 20 on both sides, so closing the step
  // drops it.
  if (Kind == StepKind::ChangeSize) return SizeBefore == SizeAfter;
  return SameMarkers(Before, After);
}

std::size_t UndoStep::Bytes() const {
  // Capacity is the memory held, even beyond the markers in use. UndoHistory adds and later
  // subtracts this figure, so a kept step's vectors may change only between such a pair.
  return sizeof(UndoStep) + (Before.capacity() + After.capacity()) * sizeof(Marker);
}

}  // namespace punctara
