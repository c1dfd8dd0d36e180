// Tests of where the view looks after an undo or redo.
#include "interaction/RevealPlan.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

// The extent of 100000 lies far beyond the centres used here, so none is limited to an image edge
// and the numbers in the cases reach the plan as written.
Marker At(std::int32_t cx, std::int32_t cy, std::int32_t size = 20) {
  return PlacedMarker(MarkerClass::R, cx, cy, size, {100000, 100000});
}

TEST(RevealPlan, ScrollsOnlyWhenNoChangedMarkerShows) {
  // At 100 % this view covers x 1000 to 1599 and y 2000 to 2399. A marker at 995 spans 985 to 1004
  // and shows; one at 1610 starts at 1600, one pixel past the edge, and does not.
  const ScreenRect view{1000, 2000, 600, 400};
  struct Case {
    const char* name;
    std::vector<Marker> changed;
    bool scroll;
    std::int64_t cx, cy;
    std::size_t outlined;
  };
  std::vector<Marker> many;
  // Centres run from x 5000 to 5039, all right of the view. The plan must go to the first of them
  // and outline that one, not all forty.
  for (int i = 0; i < 40; ++i) many.push_back(At(5000 + i, 300));
  std::vector<Marker> manyOneShowing = many;
  manyOneShowing.push_back(At(1300, 2200));
  const Case cases[] = {
      {"nothing changed", {}, false, 0, 0, 0},
      {"inside", {At(1300, 2200)}, false, 0, 0, 1},
      {"square reaches in from the left", {At(995, 2200)}, false, 0, 0, 1},
      {"square just outside to the right", {At(1610, 2200)}, true, 1610, 2200, 1},
      {"far above", {At(40, 60)}, true, 40, 60, 1},
      {"size zero, centre inside", {At(1300, 2200, 0)}, false, 0, 0, 1},
      {"size zero, centre outside", {At(10, 10, 0)}, true, 10, 10, 1},
      {"many outside: the first is shown", many, true, 5000, 300, 1},
      {"many, one of them showing", manyOneShowing, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RevealPlan plan = PlanReveal(c.changed, Zoom(), view);
    EXPECT_EQ(plan.Scroll, c.scroll);
    // The centres of cases that do not scroll are fillers, so they are not compared.
    if (c.scroll) {
      EXPECT_EQ(plan.CentreX, c.cx);
      EXPECT_EQ(plan.CentreY, c.cy);
    }
    EXPECT_EQ(plan.Flash.size(), c.outlined);
  }
}

// The view's rectangle is in screen pixels: a zoomed view shows other image
// pixels than the same rectangle at 100 %, and scrolls to screen points.
TEST(RevealPlan, DecidesInScreenPixelsAtTheZoom) {
  // At zoom 4 the marker at 155 has its centre at 620, past the 600 wide view, but its left edge
  // 145 lands at 580, so it counts as showing.
  const ScreenRect view{0, 0, 600, 400};
  struct Case {
    const char* name;
    Zoom zoom;
    Marker changed;
    bool scroll;
    std::int64_t cx, cy;
  };
  const Case cases[] = {
      // Image pixel 1300 shows at screen pixel 325.
      {"1/4, far out at 100 % but in view", Zoom(1, 4), At(1300, 1000), false, 0, 0},
      {"1/4, beyond the view", Zoom(1, 4), At(2500, 100), true, 625, 25},
      // Image pixel 200 covers screen pixels 800 .. 803.
      {"4, in view at 100 % but beyond", Zoom(4, 1), At(200, 50), true, 802, 202},
      {"4, square reaching into the view", Zoom(4, 1), At(155, 50), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RevealPlan plan = PlanReveal(std::span(&c.changed, 1), c.zoom, view);
    EXPECT_EQ(plan.Scroll, c.scroll);
    if (c.scroll) {
      EXPECT_EQ(plan.CentreX, c.cx);
      EXPECT_EQ(plan.CentreY, c.cy);
    }
    EXPECT_EQ(plan.Flash.size(), 1u);
  }
}

}  // namespace
}  // namespace punctara
