// The incrementally kept reach of the markers equals the reach counted over
// the whole table, after every kind of change a command makes.
#include "image/MarkerReach.h"

#include <gtest/gtest.h>

#include <random>

#include "image/ViewRenderer.h"
#include "support/RandomTableEdits.h"

namespace punctara {
namespace {

TEST(MarkerReach, FollowsEveryEditAsTheWholeTableWould) {
  std::int32_t size = 20;
  MarkerTable table([&] { return size; }, [] { return ImageExtent{3000, 2000}; });
  MarkerReach reach;
  reach.Rebuild(table.Markers());
  EXPECT_EQ(reach.Right(), MarkerReach::kNone);
  const ImageExtent image{100, 80};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(-50, 3100), y(-50, 2100), op(0, 9);
  for (int step = 0; step < 4000; ++step) {
    const std::int32_t before = table.Count();
    std::int32_t first = 0, last = 0;
    const int kind = op(random);
    if (kind < 5 || before == 0) {
      table.AddMarker(MarkerClass::G, x(random), y(random));
      first = last = table.Count();
    } else if (kind < 7) {
      const std::int32_t p = std::uniform_int_distribution<std::int32_t>(1, before)(random);
      table.RemoveMarkerAt(p);
      first = p;
      last = before;
    } else if (kind < 9) {
      const std::int32_t p = std::uniform_int_distribution<std::int32_t>(1, before)(random);
      table.MoveMarker(p, x(random), y(random));
      first = last = p;
    } else if (step % 3 == 0) {
      table.ClearMarkers();
      first = 1;
      last = before;
    } else {
      size = size == 20 ? 57 : 20;
      table.ResizeMarkers();
      first = 1;
      last = before;
    }
    reach.Update(table.Markers(), first, last);
    const ContentSize kept = ContentExtent(image, reach);
    const ContentSize counted = ContentExtent(image, table.Markers());
    ASSERT_EQ(kept.Width, counted.Width) << "step " << step;
    ASSERT_EQ(kept.Height, counted.Height) << "step " << step;
  }
}

// Kept by the table's slots, looked at after one change or after many, the
// reach equals the reach counted over the whole table.
TEST(MarkerReach, FollowingTheTableBySlotsAgreesWithTheWholeTable) {
  std::int32_t size = 20;
  MarkerTable table([&] { return size; }, [] { return ImageExtent{3000, 2000}; });
  MarkerReach reach;
  reach.Follow(table);
  EXPECT_EQ(reach.Right(), MarkerReach::kNone);
  const ImageExtent image{100, 80};
  std::mt19937 random(3);
  for (int step = 0; step < 6000; ++step) {
    test::RandomTableEdit(table, size, random, 3000, 2000);
    if (std::uniform_int_distribution<int>(0, 2)(random) != 0) continue;
    reach.Follow(table);
    const ContentSize kept = ContentExtent(image, reach);
    const ContentSize counted = ContentExtent(image, table.Markers());
    ASSERT_EQ(kept.Width, counted.Width) << "step " << step;
    ASSERT_EQ(kept.Height, counted.Height) << "step " << step;
  }
  // The farthest marker leaving from the front, as removing the first marker does.
  table.ClearMarkers();
  table.AddMarker(MarkerClass::R, 2900, 1900);
  for (int i = 0; i < 50; ++i) table.AddMarker(MarkerClass::G, 10, 10);
  reach.Follow(table);
  EXPECT_EQ(reach.Right(), 2900 - size / 2 + size);
  table.RemoveMarkerAt(1);
  reach.Follow(table);
  EXPECT_EQ(reach.Right(), 10 - size / 2 + size);
}

}  // namespace
}  // namespace punctara
