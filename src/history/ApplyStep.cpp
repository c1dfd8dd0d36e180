// Puts an undo step's change back on the marker table, or again, and reports
// which positions it touched.
#include "history/ApplyStep.h"

#include <algorithm>
#include <vector>

namespace punctara {

namespace {

// Gives a marker `size` around its centre, the centre first limited to the
// extent when asked to (as AddMarker limits it).
Marker Refit(const Marker& m, std::int32_t size, const ImageExtent* limit) {
  if (!limit) return ResizedMarker(m, size);
  Marker out = PlacedMarker(MarkerClass::R, CentreX(m), CentreY(m), size, *limit);
  out.FillColour = m.FillColour;
  return out;
}

StepEffect Splice(MarkerTable& table, const UndoStep& step, const std::vector<Marker>& out,
                  const std::vector<Marker>& in, bool limit, const StepContext& context) {
  const bool refit = limit || std::any_of(in.begin(), in.end(), [&](const Marker& m) {
                       return m.Width != context.MarkerSize || m.Height != context.MarkerSize;
                     });
  if (refit) {
    std::vector<Marker> fitted;
    fitted.reserve(in.size());
    for (const Marker& m : in) fitted.push_back(Refit(m, context.MarkerSize, limit ? &context.Extent : nullptr));
    table.ReplaceMarkers(step.Position, out.size(), fitted);
  } else {
    table.ReplaceMarkers(step.Position, out.size(), in);
  }
  StepEffect effect;
  effect.First = step.Position;
  effect.Count = std::min<std::size_t>(
      in.size(), table.Count() >= step.Position ? static_cast<std::size_t>(table.Count() - step.Position + 1) : 0);
  effect.Removed = out;
  return effect;
}

StepEffect Resize(MarkerTable& table, std::int32_t size, const StepContext& context) {
  if (context.SetMarkerSize) context.SetMarkerSize(size);
  table.ResizeMarkers();
  StepEffect effect;
  effect.Resized = true;
  return effect;
}

}  // namespace

StepEffect UndoStepOn(MarkerTable& table, const UndoStep& step, const StepContext& context) {
  if (step.Kind == StepKind::ChangeSize) return Resize(table, step.SizeBefore, context);
  return Splice(table, step, step.After, step.Before, step.LimitOnUndo, context);
}

StepEffect RedoStepOn(MarkerTable& table, const UndoStep& step, const StepContext& context) {
  if (step.Kind == StepKind::ChangeSize) return Resize(table, step.SizeAfter, context);
  return Splice(table, step, step.Before, step.After, false, context);
}

}  // namespace punctara
