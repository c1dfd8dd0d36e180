// Tests of the marker table: placing, removing, moving, resizing and the counters.
#include "model/MarkerTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace punctara {
namespace {

// Records what a counter field would show after every change.
struct Fields : MarkerTableObserver {
  // Starts as an empty table would show, because the observer hears only of later changes. Indexed
  // by the class value: R, G, B, K.
  std::array<std::string, kClassCount> text{"0", "0", "0", "0"};
  // One entry per counter write, in order, so a test can tell an untouched counter from one
  // rewritten with the same value.
  std::vector<MarkerClass> writes;
  int changes = 0;
  void CounterChanged(MarkerClass c, std::uint16_t v) override {
    text[static_cast<std::size_t>(c)] = std::to_string(v);
    writes.push_back(c);
  }
  void MarkersChanged() override { ++changes; }
};

// The table asks for size and extent through callbacks that hold this fixture's address. A test
// therefore sets them before the call that should use them, and the fixture must not be copied or
// moved.
struct Fixture {
  std::int32_t size = 20;
  ImageExtent extent{625, 385};
  MarkerTable table{[this] { return size; }, [this] { return extent; }};
  Fields fields;
  Fixture() { table.SetObserver(&fields); }
};

// The centre is limited to 0 up to and including the width or height, then half the size, rounded
// towards zero, is taken off. For x 250 in a width of 200 the centre is 200 and Left is 190. Size
// 21 gives 50 - 10 = 40, and size -5 gives 7 + 2 = 9.
TEST(MarkerTable, AddMarkerPlacesTheCentreLimitedToTheImage) {
  struct Case {
    const char* name;
    std::int32_t size, width, height, x, y;
    std::int32_t left, top, cx, cy;
  };
  const Case cases[] = {
      {"inside", 20, 625, 385, 50, 40, 40, 30, 50, 40},
      {"odd size", 21, 625, 385, 50, 40, 40, 30, 50, 40},
      {"left of image", 20, 200, 100, -3, 10, -10, 0, 0, 10},
      {"beyond far edges", 20, 200, 100, 250, 150, 190, 90, 200, 100},
      {"extreme low", 20, 200, 100, INT_MIN, INT_MIN, -10, -10, 0, 0},
      {"extreme high", 20, 200, 100, INT_MAX, INT_MAX, 190, 90, 200, 100},
      {"size zero", 0, 200, 100, 7, 8, 7, 8, 7, 8},
      {"negative size", -5, 200, 100, 7, 8, 9, 10, 7, 8},
      {"huge size", INT_MAX, 200, 100, 7, 8, 7 - 1073741823, 8 - 1073741823, 7, 8},
      {"most negative size", INT_MIN, 200, 100, 7, 8, 7 + 1073741824, 8 + 1073741824, 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.size = c.size;
    f.extent = {c.width, c.height};
    f.table.AddMarker(MarkerClass::R, c.x, c.y);
    ASSERT_EQ(f.table.Count(), 1);
    const Marker& m = f.table.At(1);
    EXPECT_EQ(m.Left, c.left);
    EXPECT_EQ(m.Top, c.top);
    EXPECT_EQ(m.Width, c.size);
    EXPECT_EQ(m.Height, c.size);
    // Adding the same half back must return the limited centre exactly, even where the size is
    // INT_MIN and the half is -1073741824.
    EXPECT_EQ(CentreX(m), c.cx);
    EXPECT_EQ(CentreY(m), c.cy);
    EXPECT_EQ(f.fields.text[0], "1");
  }
}

TEST(MarkerTable, CountersFollowEveryClassAndShowInTheirFields) {
  Fixture f;
  const MarkerClass order[] = {MarkerClass::R, MarkerClass::G, MarkerClass::G, MarkerClass::B,
                               MarkerClass::K, MarkerClass::K, MarkerClass::K};
  // All seven share one spot: markers at equal positions stay separate entries and each is
  // counted.
  for (MarkerClass c : order) f.table.AddMarker(c, 1, 1);
  EXPECT_EQ(f.table.Count(), 7);
  EXPECT_EQ(f.table.Counter(MarkerClass::R), 1);
  EXPECT_EQ(f.table.Counter(MarkerClass::G), 2);
  EXPECT_EQ(f.table.Counter(MarkerClass::B), 1);
  EXPECT_EQ(f.table.Counter(MarkerClass::K), 3);
  EXPECT_EQ(f.fields.text, (std::array<std::string, 4>{"1", "2", "1", "3"}));
  EXPECT_EQ(f.table.At(2).FillColour, 0x008000u);
}

TEST(MarkerTable, RemoveMarkerAtMovesLaterMarkersDownAndTouchesOneCounter) {
  Fixture f;
  f.table.AddMarker(MarkerClass::R, 10, 10);
  f.table.AddMarker(MarkerClass::G, 20, 20);
  f.table.AddMarker(MarkerClass::B, 30, 30);
  // Drops the writes made by the three additions, so the check below sees those of the removal
  // alone.
  f.fields.writes.clear();
  f.table.RemoveMarkerAt(1);
  ASSERT_EQ(f.table.Count(), 2);
  EXPECT_EQ(f.table.At(1).FillColour, ClassColour(MarkerClass::G));
  EXPECT_EQ(CentreX(f.table.At(1)), 20);
  EXPECT_EQ(f.table.At(2).FillColour, ClassColour(MarkerClass::B));
  EXPECT_EQ(CentreX(f.table.At(2)), 30);
  // Positions shift for G and B, but their counts do not, so only the removed marker's class may
  // be written.
  EXPECT_EQ(f.fields.writes, std::vector<MarkerClass>{MarkerClass::R});
  EXPECT_EQ(f.fields.text, (std::array<std::string, 4>{"0", "1", "1", "0"}));

  // Removing at the last position is the edge where no later marker has to move down.
  f.table.RemoveMarkerAt(f.table.Count());
  ASSERT_EQ(f.table.Count(), 1);
  EXPECT_EQ(f.table.At(1).FillColour, ClassColour(MarkerClass::G));
}

TEST(MarkerTable, RemoveLastAndClear) {
  Fixture f;
  // On an empty table this must write no counter, unlike ClearMarkers below.
  f.table.RemoveLastMarker();
  EXPECT_TRUE(f.fields.writes.empty());
  f.table.ClearMarkers();
  EXPECT_EQ(f.fields.writes.size(), 4u);  // all four fields written "0" even when empty

  f.table.AddMarker(MarkerClass::K, 1, 1);
  f.table.AddMarker(MarkerClass::B, 2, 2);
  f.table.RemoveLastMarker();
  EXPECT_EQ(f.table.Count(), 1);
  EXPECT_EQ(f.fields.text[2], "0");
  EXPECT_EQ(f.fields.text[3], "1");
  f.table.ClearMarkers();
  EXPECT_EQ(f.table.Count(), 0);
  EXPECT_EQ(f.fields.text, (std::array<std::string, 4>{"0", "0", "0", "0"}));
}

// Two of the markers sit on the image's corners, where a resize that worked from Left and Top
// instead of the centre would drift or be limited again.
TEST(MarkerTable, ResizingKeepsEveryCentreForAnySequenceOfSizes) {
  Fixture f;
  f.table.AddMarker(MarkerClass::R, 0, 0);
  f.table.AddMarker(MarkerClass::G, 13, 7);
  f.table.AddMarker(MarkerClass::B, 625, 385);
  std::vector<Marker> before(f.table.Markers().begin(), f.table.Markers().end());
  // Odd, zero, negative and extreme sizes test the rounding of the half. The list ends with the
  // starting size 20, which the last loop relies on.
  const std::int32_t sizes[] = {8, 100, 21, 0, -5, 1, INT_MAX, INT_MIN, 100000, 7, 20};
  for (std::int32_t s : sizes) {
    // Set first, as ResizeMarkers takes the new size from the callback.
    f.size = s;
    f.table.ResizeMarkers();
    for (int p = 1; p <= 3; ++p) {
      const Marker& m = f.table.At(p);
      EXPECT_EQ(m.Width, s);
      EXPECT_EQ(CentreX(m), CentreX(before[p - 1])) << "size " << s;
      EXPECT_EQ(CentreY(m), CentreY(before[p - 1])) << "size " << s;
    }
  }
  // Back at size 20 the corners must equal the first ones. For the centre 13, size 21 gives Left
  // 3, size 7 gives 10, and 20 gives 3 again, with no error carried along.
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(f.table.At(p).Left, before[p - 1].Left);
    EXPECT_EQ(f.table.At(p).Top, before[p - 1].Top);
  }
}

TEST(MarkerTable, AFullTableAddsNothingAndChangesNoCounter) {
  Fixture f;
  // All of one class, so its counter reaches 65535, the most a uint16 holds; one more would wrap
  // to 0.
  for (int i = 0; i < MarkerTable::kCapacity; ++i) f.table.AddMarker(MarkerClass::G, i % 600, i % 300);
  ASSERT_EQ(f.table.Count(), 65535);
  f.fields.writes.clear();
  f.table.AddMarker(MarkerClass::R, 5, 5);
  EXPECT_EQ(f.table.Count(), 65535);
  EXPECT_EQ(f.table.Counter(MarkerClass::R), 0);
  EXPECT_EQ(f.table.Counter(MarkerClass::G), 65535);
  EXPECT_TRUE(f.fields.writes.empty());
}

// Colours hold red in the lowest byte, so 0x0000FF is R and 0xFF0000 is B. The match is exact:
// full green 0x00FF00 is not G's 0x008000 and has no class.
TEST(MarkerClass, ClassComesFromTheFillColourOnly) {
  EXPECT_EQ(ClassOfColour(0x0000FF), MarkerClass::R);
  EXPECT_EQ(ClassOfColour(0x008000), MarkerClass::G);
  EXPECT_EQ(ClassOfColour(0xFF0000), MarkerClass::B);
  EXPECT_EQ(ClassOfColour(0x000000), MarkerClass::K);
  EXPECT_EQ(ClassOfColour(0x00FF00), std::nullopt);
}

}  // namespace
}  // namespace punctara

namespace punctara {
namespace {

// ReplaceMarkers, mixed with every other change, keeps the counters in step
// with the classes it puts in and takes out.
TEST(MarkerTable, CountersFollowReplaceMarkersAmongEveryKindOfChange) {
  Fixture f;
  // The fixed seed repeats the same run, so the step printed on failure can be reached again.
  std::mt19937 random(7);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int step = 0; step < 3000; ++step) {
    const int count = f.table.Count();
    switch (pick(0, 6)) {
      case 0:
      case 1: f.table.AddMarker(static_cast<MarkerClass>(pick(0, 3)), pick(-10, 700), pick(-10, 400)); break;
      case 2:
        // Positions start at 1, so an empty table has none to pick, and the range 1 to 0 would be
        // invalid for the distribution.
        if (count) f.table.RemoveMarkerAt(pick(1, count));
        break;
      case 3:
        if (count) f.table.MoveMarker(pick(1, count), pick(-50, 700), pick(-50, 450));
        break;
      case 4:
        f.size = pick(-5, 60);
        f.table.ResizeMarkers();
        break;
      case 5: {
        std::vector<Marker> insert;
        for (int n = pick(0, 4); n > 0; --n)
          insert.push_back(
              PlacedMarker(static_cast<MarkerClass>(pick(0, 3)), pick(0, 625), pick(0, 385), f.size, f.extent));
        // Position count + 1 appends, and up to three removals may reach past the end, so the cut
        // at the table's end is exercised too.
        f.table.ReplaceMarkers(pick(1, count + 1), static_cast<std::size_t>(pick(0, 3)), insert);
        break;
      }
      case 6:
        // Clears about once in 147 steps, which lets the table grow in between.
        if (pick(0, 20) == 0) f.table.ClearMarkers();
        break;
    }
    // Recounted from the markers' colours after each step, independently of the counters the table
    // keeps up to date.
    std::array<int, kClassCount> classes{};
    for (const Marker& m : f.table.Markers()) ++classes[static_cast<std::size_t>(*ClassOfColour(m.FillColour))];
    for (int c = 0; c < kClassCount; ++c)
      ASSERT_EQ(f.table.Counter(static_cast<MarkerClass>(c)), classes[static_cast<std::size_t>(c)]) << "step " << step;
  }
}

TEST(MarkerTable, ReplaceMarkersIsOneChangeCutToTheTable) {
  Fixture f;
  // Five more than fit, so the insertion must be cut to 65535.
  const std::vector<Marker> many(MarkerTable::kCapacity + 5, PlacedMarker(MarkerClass::B, 1, 1, 20, f.extent));
  f.table.ReplaceMarkers(99, 7, many);  // beyond the end: appended; nothing there to remove
  EXPECT_EQ(f.table.Count(), MarkerTable::kCapacity);
  EXPECT_EQ(f.fields.text[2], "65535");
  EXPECT_EQ(f.fields.changes, 1);
  // Position 2 leaves 65534 markers to remove, fewer than the 100000 asked for. The first stays,
  // and the whole removal is told as one change.
  f.table.ReplaceMarkers(2, 100000, {});
  EXPECT_EQ(f.table.Count(), 1);
  EXPECT_EQ(f.fields.text[2], "1");
  EXPECT_EQ(f.fields.changes, 2);
}

}  // namespace
}  // namespace punctara
