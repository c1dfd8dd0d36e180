// Where the view should look after an undo or redo: markers it changed outside
// the visible part are scrolled to, and a few are outlined for a moment so the
// eye finds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/MarkerTable.h"

namespace punctara {

// A rectangle in image coordinates: the part of the picture the view shows.
struct ImageRect {
  std::int64_t Left = 0;
  std::int64_t Top = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
};

struct RevealPlan {
  bool Scroll = false;
  // The image point to bring to the middle of the view, when scrolling.
  std::int64_t CentreX = 0;
  std::int64_t CentreY = 0;
  // The markers to outline (their squares, image coordinates).
  std::vector<Marker> Flash;
};

// At most this many changed markers are outlined; a larger change is plain
// to see without it, and only the marker scrolled to is outlined.
inline constexpr std::size_t kMostOutlined = 16;

// `changed`: the markers the step put in or took out. Nothing moves while any
// of them shows; otherwise the view centres on the first of them.
RevealPlan PlanReveal(std::span<const Marker> changed, ImageRect visible);

}  // namespace punctara
