// The marker table's commands, each recorded as one undoable step holding only
// what it changed, and Undo and Redo that put those changes back.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "history/ApplyStep.h"
#include "history/UndoHistory.h"
#include "model/MarkerTable.h"

namespace punctara {

class UndoableTable {
 public:
  explicit UndoableTable(MarkerTable& table, std::size_t byteBudget = UndoHistory::kDefaultBudget)
      : table_(table), history_(byteBudget) {}

  const UndoHistory& History() const { return history_; }

  void AddMarker(MarkerClass cls, std::int32_t x, std::int32_t y);
  void RemoveMarkerAt(std::int32_t position);
  void RemoveLastMarker();
  // One drag is one step however often it moves the marker; EndDrag closes it.
  void MoveMarker(std::int32_t position, std::int32_t left, std::int32_t top);
  void EndDrag() { history_.Seal(); }
  // Clear all, or the clearing of Open image (kind OpenImage), whose undo puts
  // the markers back onto the picture of that time, limited to it.
  void ClearMarkers(StepKind kind = StepKind::ClearAll);
  // The size in force went from `before` to the size the table now reads;
  // resizes every marker. Size changes in a row make one step.
  void ResizeMarkers(std::int32_t before, std::int32_t after);
  // Runs `import`, which appends markers to the table; what it appended is one
  // step, also when it ends by throwing (the exception goes on).
  void Import(const std::function<void()>& import);
  // Puts `markers` in place of all markers, as one step; `limitOnUndo` when
  // the markers it replaces were counted on another picture (see UndoStep).
  void ReplaceAll(std::vector<Marker> markers, StepKind kind = StepKind::RestoreMarkers, bool limitOnUndo = false);

  StepEffect Undo(const StepContext& context);
  StepEffect Redo(const StepContext& context);
  // Puts back markers and a history saved before a command that changed both
  // and then failed after the fact; records nothing.
  void PutBack(std::span<const Marker> markers, UndoHistory history) {
    table_.ReplaceMarkers(1, table_.Count(), markers);
    history_ = std::move(history);
  }
  // The table was changed behind the history's back: no step fits it any more.
  void ForgetHistory() { history_.Clear(); }
  // Puts `history` in place of the history and returns the one replaced.
  UndoHistory SwapHistory(UndoHistory history) {
    std::swap(history, history_);
    return history;
  }

 private:
  void RecordRemoval(std::int32_t position);

  MarkerTable& table_;
  UndoHistory history_;
};

}  // namespace punctara
