// The shelf of per-picture histories within one budget.
#include "history/HistoryShelf.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

// A history of `count` single-marker steps.
UndoHistory HistoryOf(int count) {
  UndoHistory history;
  for (int i = 0; i < count; ++i) {
    UndoStep step;
    step.Kind = StepKind::PlaceMarker;
    step.Position = i + 1;
    step.After.push_back(Marker{i, i, 10, 10, 0x0000FF});
    history.Record(std::move(step));
  }
  return history;
}

TEST(HistoryShelf, GivesEachPictureItsOwnStepsBack) {
  HistoryShelf shelf;
  shelf.Put("a.jpg", HistoryOf(3));
  shelf.Put("b.jpg", HistoryOf(1));
  shelf.Put("empty.jpg", UndoHistory());
  EXPECT_FALSE(shelf.Holds("empty.jpg"));
  const UndoHistory a = shelf.Take("a.jpg");
  EXPECT_EQ(a.StepCount(), 3u);
  EXPECT_TRUE(a.CanUndo());
  EXPECT_FALSE(shelf.Holds("a.jpg"));  // taken, not copied
  EXPECT_EQ(shelf.Take("a.jpg").StepCount(), 0u);
  EXPECT_EQ(shelf.Take("never.jpg").StepCount(), 0u);
  EXPECT_EQ(shelf.Bytes(), HistoryOf(1).Bytes());
}

TEST(HistoryShelf, ThePicturesLeftLongestAgoLoseTheirStepsFirst) {
  const std::size_t one = HistoryOf(10).Bytes();
  HistoryShelf shelf(3 * one);
  shelf.Put("1", HistoryOf(10));
  shelf.Put("2", HistoryOf(10));
  shelf.Put("3", HistoryOf(10));
  EXPECT_TRUE(shelf.Holds("1"));
  shelf.Put("1", shelf.Take("1"));  // visited again: now the newest
  shelf.Put("4", HistoryOf(10));
  EXPECT_FALSE(shelf.Holds("2"));
  EXPECT_TRUE(shelf.Holds("1"));
  EXPECT_LE(shelf.Bytes(), shelf.Budget());
  // The picture shown shares the budget: a large live history pushes the
  // shelved ones out, oldest first.
  shelf.Fit(2 * one);
  EXPECT_FALSE(shelf.Holds("3"));
  EXPECT_FALSE(shelf.Holds("1"));
  EXPECT_TRUE(shelf.Holds("4"));
  EXPECT_LE(shelf.Bytes() + 2 * one, shelf.Budget());
}

}  // namespace
}  // namespace punctara
