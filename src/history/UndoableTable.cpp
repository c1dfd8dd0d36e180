// The marker table's commands recorded as undo steps, and Undo and Redo that
// apply them.
#include "history/UndoableTable.h"

#include <utility>

namespace punctara {

void UndoableTable::AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y) {
  const std::uint16_t before = table_.Count();
  table_.AddMarker(cls, x, y);
  if (table_.Count() == before) return;  // full: nothing happened
  UndoStep step;
  step.Kind = StepKind::PlaceMarker;
  // Positions count from 1, so the new last marker sits at the new count: going from 4 markers to
  // 5 records Position 5 with an empty Before.
  step.Position = table_.Count();
  step.After = {table_.At(table_.Count())};
  history_.Record(std::move(step));
}

// Callers check the range first; position must name an existing marker.
void UndoableTable::RecordRemoval(std::int32_t position) {
  UndoStep step;
  step.Kind = StepKind::RemoveMarker;
  step.Position = position;
  // Copied before the removal, since afterwards this position holds the next marker or none.
  step.Before = {table_.At(position)};
  table_.RemoveMarkerAt(position);
  history_.Record(std::move(step));
}

void UndoableTable::RemoveMarkerAt(std::int32_t position) {
  if (position < 1 || position > table_.Count()) return;
  RecordRemoval(position);
}

void UndoableTable::RemoveLastMarker() {
  if (table_.Count() == 0) return;
  RecordRemoval(table_.Count());
}

void UndoableTable::MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top) {
  if (position < 1 || position > table_.Count()) return;
  UndoStep step;
  step.Kind = StepKind::DragMarker;
  step.Position = position;
  step.Before = {table_.At(position)};
  table_.MoveMarker(position, left, top);
  // Read back from the table instead of built from left and top, so redo restores what the table
  // actually stored.
  step.After = {table_.At(position)};
  history_.Record(std::move(step));
}

void UndoableTable::ClearMarkers(StepKind kind) {
  UndoStep step;
  step.Kind = kind;
  step.Position = 1;
  step.Before.assign(table_.Markers().begin(), table_.Markers().end());
  step.LimitOnUndo = kind == StepKind::OpenImage;
  table_.ClearMarkers();
  history_.Record(std::move(step));
}

void UndoableTable::ResizeMarkers(std::int32_t before, std::int32_t after) {
  UndoStep step;
  step.Kind = StepKind::ChangeSize;
  step.SizeBefore = before;
  step.SizeAfter = after;
  // The table takes no size here; before and after go only into the step, which stores no markers.
  table_.ResizeMarkers();
  history_.Record(std::move(step));
}

void UndoableTable::Import(const std::function<void()>& import) {
  const std::uint16_t before = table_.Count();
  const auto record = [&] {
    // Also keeps the range below valid, as begin() + before would lie past the end of a shrunken
    // table.
    if (table_.Count() <= before) return;
    UndoStep step;
    step.Kind = StepKind::ImportMarkers;
    // With 3 markers before and 5 after, Position is 4 and After takes indices 3 and 4.
    step.Position = before + 1;
    step.After.assign(table_.Markers().begin() + before, table_.Markers().end());
    history_.Record(std::move(step));
  };
  try {
    import();
  } catch (...) {
    // Markers appended before the failure stay in the table, so they need a step too.
    record();
    throw;
  }
  record();
}

void UndoableTable::ReplaceAll(std::vector<Marker> markers, StepKind kind, bool limitOnUndo) {
  UndoStep step;
  step.Kind = kind;
  step.Position = 1;
  step.LimitOnUndo = limitOnUndo;
  step.Before.assign(table_.Markers().begin(), table_.Markers().end());
  table_.ReplaceMarkers(1, table_.Count(), markers);
  // Taken from the table, not from the argument, so the step matches what was kept.
  step.After.assign(table_.Markers().begin(), table_.Markers().end());
  history_.Record(std::move(step));
}

StepEffect UndoableTable::Undo(const StepContext& context) {
  const UndoStep* step = history_.StepBack();
  // Works on table_ directly, so undoing records no new step; with nothing to undo, a default
  // StepEffect is returned.
  return step ? UndoStepOn(table_, *step, context) : StepEffect{};
}

StepEffect UndoableTable::Redo(const StepContext& context) {
  const UndoStep* step = history_.StepForward();
  return step ? RedoStepOn(table_, *step, context) : StepEffect{};
}

}  // namespace punctara
