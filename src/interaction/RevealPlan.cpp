// Works out where the view scrolls and what it outlines after an undo or redo.
#include "interaction/RevealPlan.h"

#include <algorithm>

namespace punctara {

namespace {

bool Shows(const Marker& m, const ImageRect& visible) {
  // A square of size 0 or less is drawn nowhere; its centre stands for it.
  const std::int64_t size = std::max(m.Width, 1);
  const std::int64_t left = m.Width > 0 ? m.Left : CentreX(m);
  const std::int64_t top = m.Height > 0 ? m.Top : CentreY(m);
  return left < visible.Left + visible.Width && left + size > visible.Left && top < visible.Top + visible.Height &&
         top + size > visible.Top;
}

}  // namespace

RevealPlan PlanReveal(std::span<const Marker> changed, ImageRect visible) {
  RevealPlan plan;
  if (changed.empty()) return plan;
  const bool anyShows = std::any_of(changed.begin(), changed.end(), [&](const Marker& m) { return Shows(m, visible); });
  if (anyShows) {
    if (changed.size() <= kMostOutlined) plan.Flash.assign(changed.begin(), changed.end());
    return plan;
  }
  plan.Scroll = true;
  plan.CentreX = CentreX(changed.front());
  plan.CentreY = CentreY(changed.front());
  if (changed.size() <= kMostOutlined) {
    plan.Flash.assign(changed.begin(), changed.end());
  } else {
    plan.Flash.push_back(changed.front());
  }
  return plan;
}

}  // namespace punctara
