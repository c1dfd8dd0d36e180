// The undo list within its memory budget: adding, sealing, and walking back
// and forth between done and undone steps.
#include "history/UndoHistory.h"

#include <utility>

namespace punctara {

bool UndoHistory::Joins(const UndoStep& step) const {
  if (!open_ || done_ == 0 || done_ != steps_.size()) return false;
  const UndoStep& newest = steps_.back();
  if (newest.Kind != step.Kind) return false;
  if (step.Kind == StepKind::ChangeSize) return true;
  return step.Kind == StepKind::DragMarker && newest.Position == step.Position;
}

void UndoHistory::Record(UndoStep step) {
  if (Joins(step)) {
    ++revision_;
    UndoStep& newest = steps_.back();
    bytes_ -= newest.Bytes();
    if (step.Kind == StepKind::ChangeSize) {
      newest.SizeAfter = step.SizeAfter;
    } else {
      newest.After = std::move(step.After);
    }
    bytes_ += newest.Bytes();
    return;
  }
  // A command that changed nothing keeps the history as it is, redo included.
  if (step.ChangesNothing()) return;
  ++revision_;
  CloseNewest();
  while (steps_.size() > done_) {
    bytes_ -= steps_.back().Bytes();
    steps_.pop_back();
  }
  const bool joinable = step.Kind == StepKind::DragMarker || step.Kind == StepKind::ChangeSize;
  bytes_ += step.Bytes();
  steps_.push_back(std::move(step));
  done_ = steps_.size();
  open_ = joinable;
  Trim();
}

void UndoHistory::CloseNewest() {
  if (!open_) return;
  ++revision_;
  open_ = false;
  // A drag back to where it began, or a size typed back to what it was.
  if (done_ == steps_.size() && done_ > 0 && steps_.back().ChangesNothing()) {
    bytes_ -= steps_.back().Bytes();
    steps_.pop_back();
    --done_;
  }
}

void UndoHistory::Seal() { CloseNewest(); }

void UndoHistory::Clear() {
  if (steps_.empty()) return;
  ++revision_;
  steps_.clear();
  done_ = 0;
  bytes_ = 0;
  open_ = false;
}

const UndoStep* UndoHistory::StepBack() {
  CloseNewest();
  if (done_ == 0) return nullptr;
  ++revision_;
  return &steps_[--done_];
}

const UndoStep* UndoHistory::StepForward() {
  CloseNewest();
  if (done_ == steps_.size()) return nullptr;
  ++revision_;
  return &steps_[done_++];
}

void UndoHistory::Trim() {
  // The newest step always stays, whatever its size.
  while (bytes_ > budget_ && steps_.size() > 1) {
    bytes_ -= steps_.front().Bytes();
    steps_.pop_front();
    --done_;
  }
}

}  // namespace punctara
