// Where the view should look after an undo or redo: markers it changed outside
// the visible part are scrolled to, and a few are outlined for a moment so the
// eye finds them. Everything is decided in screen pixels at the view's zoom,
// since that is what the user sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/Zoom.h"
#include "model/MarkerTable.h"

namespace punctara {

// A rectangle in image coordinates.
struct ImageRect {
  std::int64_t Left = 0;
  std::int64_t Top = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
};

// A rectangle in screen coordinates of the zoomed content (measured from the
// image's top-left corner on screen, so a view point plus the scroll position).
struct ScreenRect {
  std::int64_t Left = 0;
  std::int64_t Top = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The screen pixels a marker's square covers at `zoom`. A square of size 0 or
// less is drawn nowhere and its centre pixel stands for it; a square the zoom
// shrinks to nothing keeps one pixel, so it still has a place to look at.
ScreenRect ScreenSquareOf(const Marker& m, const Zoom& zoom);

struct RevealPlan {
  bool Scroll = false;
  // The screen point (content coordinates) to bring to the middle of the
  // view, when scrolling.
  std::int64_t CentreX = 0;
  std::int64_t CentreY = 0;
  // The markers to outline (their squares, image coordinates).
  std::vector<Marker> Flash;
};

// At most this many changed markers are outlined; a larger change is plain
// to see without it, and only the marker scrolled to is outlined.
inline constexpr std::size_t kMostOutlined = 16;

// `changed`: the markers the step put in or took out; `visible`: the part of
// the content the view shows at `zoom`. Nothing moves while any of them
// shows; otherwise the view centres on the first of them.
RevealPlan PlanReveal(std::span<const Marker> changed, const Zoom& zoom, ScreenRect visible);

}  // namespace punctara
