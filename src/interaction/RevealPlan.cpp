// Decides, in screen pixels at the view's zoom, whether an undo or redo needs
// a scroll and which markers to outline.
#include "interaction/RevealPlan.h"

#include <algorithm>

namespace punctara {

namespace {

bool Overlaps(const ScreenRect& a, const ScreenRect& b) {
  return a.Left < b.Left + b.Width && a.Left + a.Width > b.Left && a.Top < b.Top + b.Height && a.Top + a.Height > b.Top;
}

}  // namespace

ScreenRect ScreenSquareOf(const Marker& m, const Zoom& zoom) {
  const std::int64_t size = std::max(m.Width, 1);
  const std::int64_t left = m.Width > 0 ? m.Left : CentreX(m);
  const std::int64_t top = m.Height > 0 ? m.Top : CentreY(m);
  // Image pixel i covers the screen pixels ScreenOf(i) .. ScreenOf(i + 1) - 1.
  const std::int64_t x0 = zoom.ScreenOf(left);
  const std::int64_t y0 = zoom.ScreenOf(top);
  return {x0, y0, std::max<std::int64_t>(zoom.ScreenOf(left + size) - x0, 1),
          std::max<std::int64_t>(zoom.ScreenOf(top + size) - y0, 1)};
}

RevealPlan PlanReveal(std::span<const Marker> changed, const Zoom& zoom, ScreenRect visible) {
  RevealPlan plan;
  if (changed.empty()) return plan;
  const bool anyShows = std::any_of(changed.begin(), changed.end(),
                                    [&](const Marker& m) { return Overlaps(ScreenSquareOf(m, zoom), visible); });
  if (anyShows) {
    if (changed.size() <= kMostOutlined) plan.Flash.assign(changed.begin(), changed.end());
    return plan;
  }
  plan.Scroll = true;
  // The middle of the screen pixels that show the marker's centre pixel.
  const auto middle = [&](std::int64_t image) { return (zoom.ScreenOf(image) + zoom.ScreenOf(image + 1)) / 2; };
  plan.CentreX = middle(CentreX(changed.front()));
  plan.CentreY = middle(CentreY(changed.front()));
  if (changed.size() <= kMostOutlined) {
    plan.Flash.assign(changed.begin(), changed.end());
  } else {
    plan.Flash.push_back(changed.front());
  }
  return plan;
}

}  // namespace punctara
