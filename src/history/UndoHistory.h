// The list of undoable steps and the place between the done and the undone
// ones. Holds at most a memory budget (64 MB by default), dropping the oldest
// steps first; single-marker steps take well under 100 bytes each, so
// thousands of them fit in a fraction of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "history/UndoStep.h"

namespace punctara {

class UndoHistory {
 public:
  static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;

  explicit UndoHistory(std::size_t byteBudget = kDefaultBudget) : budget_(byteBudget) {}

  // Adds a step after the done ones; the undone steps are dropped. A drag step
  // of the same position, or a size change, joins the newest step while that
  // one is open (the same drag goes on, the size is still being typed).
  // A step that changes nothing is not kept and leaves the redo steps alone;
  // a drag back to where it began is dropped when it closes.
  void Record(UndoStep step);
  // The newest step takes no more joins: the drag has ended.
  void Seal();
  // Forgets every step.
  void Clear();

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // The step that Undo or Redo would take; only valid when it can.
  const UndoStep& NextUndo() const { return steps_[done_ - 1]; }
  const UndoStep& NextRedo() const { return steps_[done_]; }
  // Moves one step back or forward and returns that step, which the caller
  // applies (backward for Undo, forward for Redo), or null when there is none.
  // Valid until the next Record.
  const UndoStep* StepBack();
  const UndoStep* StepForward();

  std::size_t StepCount() const { return steps_.size(); }
  // Changes whenever what Undo or Redo would do changes.
  std::uint64_t Revision() const { return revision_; }
  // How many of them are done (can be undone).
  std::size_t DoneCount() const { return done_; }
  std::size_t Bytes() const { return bytes_; }

 private:
  bool Joins(const UndoStep& step) const;
  void CloseNewest();
  void Trim();

  std::size_t budget_;
  std::deque<UndoStep> steps_;
  std::size_t done_ = 0;
  std::size_t bytes_ = 0;
  bool open_ = false;  // the newest step may still take joins
  std::uint64_t revision_ = 0;
};

}  // namespace punctara
