// Tests of undo and redo over the marker table's commands.
#include "history/UndoableTable.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace punctara {
namespace {

// What undo and redo have to bring back: the markers in order, the counters and the marker size. A
// marker field missing from the comparison below would go unchecked in the random test.
struct State {
  std::vector<Marker> markers;
  std::array<std::uint16_t, kClassCount> counters{};
  std::int32_t size = 0;
  bool operator==(const State& o) const {
    // The lengths are compared here first, so the index in the loop is valid for both vectors.
    if (counters != o.counters || size != o.size || markers.size() != o.markers.size()) return false;
    for (std::size_t i = 0; i < markers.size(); ++i) {
      const Marker& a = markers[i];
      const Marker& b = o.markers[i];
      if (a.Left != b.Left || a.Top != b.Top || a.Width != b.Width || a.Height != b.Height ||
          a.FillColour != b.FillColour)
        return false;
    }
    return true;
  }
};

// The table asks for size and extent through callbacks, so a test can change either field and the
// table sees it at once. The callbacks capture this, so a Fixture must stay where it was built and
// not be copied or moved.
struct Fixture {
  std::int32_t size = 20;
  ImageExtent extent{400, 300};
  MarkerTable table{[this] { return size; }, [this] { return extent; }};
  UndoableTable undoable{table};

  // Made anew for each undo or redo, because it takes the size and extent as they are at that
  // moment. The callback lets a size step write the restored size back into the fixture.
  StepContext Context() {
    return {size, extent, [this](std::int32_t s) { size = s; }};
  }
  State Now() const {
    State s;
    s.markers.assign(table.Markers().begin(), table.Markers().end());
    for (int i = 0; i < kClassCount; ++i)
      s.counters[static_cast<std::size_t>(i)] = table.Counter(static_cast<MarkerClass>(i));
    s.size = size;
    return s;
  }
  // The old size is saved before it is overwritten, since the step needs both values.
  void SetSize(std::int32_t s) {
    const std::int32_t before = size;
    size = s;
    undoable.ResizeMarkers(before, s);
  }
};

// Random work of every kind; after each command the state is noted against the
// number of done steps. Undoing everything must pass back through exactly
// those states, and redoing everything forward again.
TEST(UndoableTable, UndoAndRedoRetraceEveryStateOfRandomWork) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    Fixture f;
    std::mt19937 random(seed);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<State> states{f.Now()};
    // Keeps states[k] as the state after k done steps, with states[0] the empty start. A command
    // that adds a step appends an entry; one that changes nothing or extends the current step
    // overwrites the last entry. A drag that returns to its start drops its step, and the resize
    // then shortens the list.
    const auto note = [&] {
      states.resize(f.undoable.History().DoneCount() + 1);
      states.back() = f.Now();
    };
    for (int command = 0; command < 300; ++command) {
      const int count = f.table.Count();
      // Ten equally likely outcomes, three of which place a marker. Coordinates run past the 400 x
      // 300 extent on purpose, so limiting is exercised as well. Clearing happens in about one
      // command in forty, which gives the table time to fill.
      switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2: f.undoable.AddMarker(static_cast<MarkerClass>(pick(0, 3)), pick(-50, 450), pick(-50, 350)); break;
        case 3:
          if (count) f.undoable.RemoveMarkerAt(pick(1, count));
          break;
        case 4: f.undoable.RemoveLastMarker(); break;
        case 5:
          if (count) {
            const int position = pick(1, count);
            // Noted after each move, because an open drag already counts as a step whose end state
            // keeps changing.
            for (int move = pick(1, 5); move > 0; --move) {
              f.undoable.MoveMarker(position, pick(-20, 420), pick(-20, 320));
              note();
            }
            f.undoable.EndDrag();
          }
          break;
        case 6:
          if (pick(0, 3) == 0) f.undoable.ClearMarkers();
          break;
        case 7:
          // The markers are added straight to the table inside the Import call, which gathers them
          // into one step. The same adds outside such a call would bypass the history.
          f.undoable.Import([&] {
            for (int n = pick(0, 30); n > 0; --n) f.table.AddMarker(MarkerClass::G, pick(0, 400), pick(0, 300));
          });
          break;
        case 8: f.SetSize(pick(-3, 60)); break;
        case 9: {
          std::vector<Marker> set;
          for (int n = pick(0, 10); n > 0; --n)
            set.push_back(PlacedMarker(MarkerClass::B, pick(0, 400), pick(0, 300), f.size, f.extent));
          f.undoable.ReplaceAll(std::move(set));
          break;
        }
      }
      note();
    }
    // A drag left open closes with the first undo.
    f.undoable.EndDrag();
    const std::size_t done = f.undoable.History().DoneCount();
    ASSERT_EQ(states.size(), done + 1);
    // Undoing step k must give the state noted after k - 1 steps, so the loop ends at states[0].
    // The loop after it climbs back through the same list.
    for (std::size_t k = done; k > 0; --k) {
      f.undoable.Undo(f.Context());
      ASSERT_TRUE(f.Now() == states[k - 1]) << "after undoing step " << k;
    }
    EXPECT_FALSE(f.undoable.History().CanUndo());
    for (std::size_t k = 1; k <= done; ++k) {
      f.undoable.Redo(f.Context());
      ASSERT_TRUE(f.Now() == states[k]) << "after redoing step " << k;
    }
    EXPECT_FALSE(f.undoable.History().CanRedo());
  }
}

// Placed with its centre at 100 and size 20, the marker has Left 90. Fifty moves take Left from 90
// to 139 and make one step, the second after the placing. The next drag ends at 139 again and
// leaves the count at 2, so the single undo takes back the first drag and gives Left 90.
TEST(UndoableTable, ADragIsOneStepAndADragBackToItsStartIsNone) {
  Fixture f;
  f.undoable.AddMarker(MarkerClass::R, 100, 100);
  for (int x = 0; x < 50; ++x) f.undoable.MoveMarker(1, 90 + x, 90);
  f.undoable.EndDrag();
  EXPECT_EQ(f.undoable.History().DoneCount(), 2u);
  EXPECT_EQ(StepName(f.undoable.History().NextUndo().Kind), "Drag marker");

  for (int x = 0; x < 5; ++x) f.undoable.MoveMarker(1, 200 + x, 90);
  f.undoable.MoveMarker(1, 139, 90);  // where the drag began
  f.undoable.EndDrag();
  EXPECT_EQ(f.undoable.History().DoneCount(), 2u);

  f.undoable.Undo(f.Context());
  EXPECT_EQ(f.table.At(1).Left, 90);
}

TEST(UndoableTable, ARemovalDuringADragSplitsItIntoTwoDrags) {
  Fixture f;
  f.undoable.AddMarker(MarkerClass::R, 10, 10);
  f.undoable.AddMarker(MarkerClass::G, 50, 50);
  f.undoable.MoveMarker(1, 30, 30);
  f.undoable.RemoveMarkerAt(1);  // the dragged marker goes; position 1 now shows G
  f.undoable.MoveMarker(1, 70, 70);
  f.undoable.EndDrag();
  // Two placements, the drag of R, the removal and the drag of G make five. Without the split, the
  // moves of two different markers would merge, since both used position 1.
  EXPECT_EQ(f.undoable.History().DoneCount(), 5u);
  f.undoable.Undo(f.Context());
  EXPECT_EQ(f.table.At(1).Left, 40);  // G back where it was
  f.undoable.Undo(f.Context());
  ASSERT_EQ(f.table.Count(), 2);
  EXPECT_EQ(f.table.At(1).Left, 30);  // R back, at its dragged place
}

// Redo is dropped when the table really changes, not merely when a command is called. Setting the
// size to 20 counts as no change because it is 20 already.
TEST(UndoableTable, ANewChangeDropsRedoAndAChangeOfNothingKeepsIt) {
  Fixture f;
  f.undoable.AddMarker(MarkerClass::R, 10, 10);
  f.undoable.Undo(f.Context());
  // Nothing to clear, remove or resize: the redo step stays.
  f.undoable.ClearMarkers();
  f.undoable.RemoveLastMarker();
  f.undoable.RemoveMarkerAt(1);
  f.SetSize(20);
  ASSERT_TRUE(f.undoable.History().CanRedo());
  f.undoable.Redo(f.Context());
  EXPECT_EQ(f.table.Count(), 1);

  f.undoable.Undo(f.Context());
  f.undoable.AddMarker(MarkerClass::K, 5, 5);
  EXPECT_FALSE(f.undoable.History().CanRedo());
  // The undone placing of R is gone and the placing of K has taken its place, so one step is left
  // in total.
  EXPECT_EQ(f.undoable.History().StepCount(), 1u);
}

// The step keeps the markers as they were on the 400 x 300 extent, and the undo limits them to the
// extent in the context. The centre (350, 250) becomes (100, 80), while x = 20 fits and stays. The
// counters come back with the markers.
TEST(UndoableTable, UndoOfOpenImagePutsTheMarkersOntoTheNewPictureLimitedToIt) {
  Fixture f;
  f.undoable.AddMarker(MarkerClass::R, 350, 250);
  f.undoable.AddMarker(MarkerClass::B, 20, 30);
  f.undoable.ClearMarkers(StepKind::OpenImage);
  f.extent = {100, 80};  // the new picture
  f.undoable.Undo(f.Context());
  ASSERT_EQ(f.table.Count(), 2);
  EXPECT_EQ(CentreX(f.table.At(1)), 100);
  EXPECT_EQ(CentreY(f.table.At(1)), 80);
  EXPECT_EQ(CentreX(f.table.At(2)), 20);
  EXPECT_EQ(f.table.Counter(MarkerClass::R), 1);
  EXPECT_EQ(f.table.Counter(MarkerClass::B), 1);
  f.undoable.Redo(f.Context());
  EXPECT_EQ(f.table.Count(), 0);
}

// Five sizes, among them 0 and a negative one, join into one step that keeps the first old size
// and the last new one. Undo therefore gives 20, with Left 40 for the centre at 50, and redo goes
// straight to 99 around the same centre.
TEST(UndoableTable, SizeChangesInARowAreOneStepThatRestoresSizeAndSquares) {
  Fixture f;
  f.undoable.AddMarker(MarkerClass::R, 50, 40);
  for (const std::int32_t s : {5, 50, 0, -7, 99}) f.SetSize(s);
  EXPECT_EQ(f.undoable.History().DoneCount(), 2u);
  f.undoable.Undo(f.Context());
  EXPECT_EQ(f.size, 20);
  EXPECT_EQ(f.table.At(1).Left, 40);
  EXPECT_EQ(f.table.At(1).Width, 20);
  f.undoable.Redo(f.Context());
  EXPECT_EQ(f.size, 99);
  EXPECT_EQ(f.table.At(1).Width, 99);
  EXPECT_EQ(CentreX(f.table.At(1)), 50);
}

// The exception passes through Import, yet the seven markers added before it are recorded. One
// undo removes them all and leaves the first R.
TEST(UndoableTable, AnImportThatStopsOnABadLineIsOneStep) {
  Fixture f;
  f.undoable.AddMarker(MarkerClass::R, 1, 1);
  EXPECT_THROW(f.undoable.Import([&] {
    for (int i = 0; i < 7; ++i) f.table.AddMarker(MarkerClass::K, i, i);
    throw std::runtime_error("Invalid numeric input");
  }),
               std::runtime_error);
  EXPECT_EQ(f.undoable.History().DoneCount(), 2u);
  EXPECT_EQ(StepName(f.undoable.History().NextUndo().Kind), "Import markers");
  f.undoable.Undo(f.Context());
  EXPECT_EQ(f.table.Count(), 1);
  EXPECT_EQ(f.table.Counter(MarkerClass::K), 0);
}

TEST(UndoableTable, StepsHoldWhatChangedWithinTheMemoryBudget) {
  Fixture f;
  // Filled on the table directly, so the clear below is the only step whose bytes are measured.
  for (int i = 0; i < MarkerTable::kCapacity; ++i) f.table.AddMarker(MarkerClass::R, i % 400, i % 300);
  f.undoable.ClearMarkers();
  // Clear all of a full table holds its markers once.
  EXPECT_LT(f.undoable.History().Bytes(), std::size_t{MarkerTable::kCapacity} * sizeof(Marker) + 4096);
  f.undoable.Undo(f.Context());

  // A thousand single-marker steps fit many times over.
  Fixture small;
  for (int i = 0; i < 1000; ++i) small.undoable.AddMarker(MarkerClass::G, i % 400, i % 300);
  EXPECT_EQ(small.undoable.History().DoneCount(), 1000u);
  // The limit is 204800 bytes, about 200 for each step, so a step cannot hold a copy of the whole
  // table.
  EXPECT_LT(small.undoable.History().Bytes(), std::size_t{200} << 10);

  // Over the budget the oldest steps go first; the newest always stays.
  MarkerTable table{[] { return 20; }, [] { return ImageExtent{400, 300}; }};
  UndoableTable tight(table, 64 * 1024);
  for (int round = 0; round < 3; ++round) {
    tight.Import([&] {
      for (int i = 0; i < 5000; ++i) table.AddMarker(MarkerClass::R, i % 400, 7);
    });
  }
  // Of three large imports only the last is still held. The hundred small steps that follow must
  // all fit within the same 65536 bytes.
  EXPECT_EQ(tight.History().StepCount(), 1u);
  for (int i = 0; i < 100; ++i) tight.AddMarker(MarkerClass::B, i, i);
  EXPECT_LE(tight.History().Bytes(), 64u * 1024);
  EXPECT_GE(tight.History().StepCount(), 100u);
}

// Undoing the removal puts R back at position 1, so the effect names a position and a count.
// Undoing the placing of G leaves nothing in the table to point at, so the effect carries the
// removed marker itself, here with its centre at 300.
TEST(UndoableTable, TheEffectNamesWhatAnUndoPutBackOrTookAway) {
  Fixture f;
  f.undoable.AddMarker(MarkerClass::R, 10, 10);
  f.undoable.AddMarker(MarkerClass::G, 300, 200);
  f.undoable.RemoveMarkerAt(1);
  StepEffect undo = f.undoable.Undo(f.Context());
  EXPECT_EQ(undo.First, 1);
  EXPECT_EQ(undo.Count, 1u);
  EXPECT_TRUE(undo.Removed.empty());
  undo = f.undoable.Undo(f.Context());  // the place of G
  EXPECT_EQ(undo.Count, 0u);
  ASSERT_EQ(undo.Removed.size(), 1u);
  EXPECT_EQ(CentreX(undo.Removed[0]), 300);
}

}  // namespace
}  // namespace punctara
