// Carries an undo or a redo out on the marker table, and says what it touched
// so the view can show it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "history/UndoStep.h"
#include "model/MarkerTable.h"

namespace punctara {

// What the table looks like at the time of the undo or redo.
struct StepContext {
  std::int32_t MarkerSize = 0;  // the size in force
  ImageExtent Extent;           // the image rectangle in force
  // Sets the marker size in force; a size step calls it before resizing.
  std::function<void(std::int32_t)> SetMarkerSize;
};

// The markers an undo or redo put in (table positions First..First+Count-1)
// and those it took out (where they were).
struct StepEffect {
  std::int32_t First = 0;
  std::size_t Count = 0;
  std::span<const Marker> Removed;
  bool Resized = false;
};

// Undoes the step (puts Before back) or redoes it (puts After back). Markers
// put back take the size in force around their own centres, so every marker
// keeps the one size; a step marked LimitOnUndo limits their centres to the
// image rectangle in force, as placing does.
StepEffect UndoStepOn(MarkerTable& table, const UndoStep& step, const StepContext& context);
StepEffect RedoStepOn(MarkerTable& table, const UndoStep& step, const StepContext& context);

}  // namespace punctara
