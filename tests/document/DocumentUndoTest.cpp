// Undo, Redo and Restore markers as commands of the document: one
// notification each, naming what changed; the marker size following a size
// step; observers told before markers are discarded; and a history that never
// outlives a change made behind its back.
#include "document/Document.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/TestFiles.h"

namespace punctara {
namespace {

struct Recorder : DocumentObserver {
  Document* doc = nullptr;
  std::vector<DocumentChange> changes;
  std::vector<int> countsBeforeDiscard;  // the markers present when told
  void DocumentChanged(const DocumentChange& change) override { changes.push_back(change); }
  void BeforeDiscard() override { countsBeforeDiscard.push_back(doc->Markers().Count()); }
};

struct Rig {
  Document doc;
  Recorder recorder;
  Rig() {
    recorder.doc = &doc;
    doc.Subscribe(recorder);
  }
  ~Rig() { doc.Unsubscribe(recorder); }
  const DocumentChange& Only() const {
    EXPECT_EQ(recorder.changes.size(), 1u);
    return recorder.changes.back();
  }
};

TEST(DocumentUndo, UndoAndRedoAreOneNotificationNamingThePositionsTheyChanged) {
  struct Case {
    const char* name;
    void (*command)(Document&);
    int undoFirst, undoLast;  // as reported by the undo
  };
  const Case cases[] = {
      {"place", [](Document& d) { d.AddMarker(MarkerClass::B, 5, 5); }, 5, 5},
      {"remove 2", [](Document& d) { d.RemoveMarkerAt(2); }, 2, 4},
      {"drag 3",
       [](Document& d) {
         d.MoveMarker(3, 1, 2);
         d.MoveMarker(3, 7, 9);
         d.EndDrag();
       },
       3, 3},
      {"clear", [](Document& d) { d.ClearMarkers(); }, 1, 4},
      {"resize", [](Document& d) { d.ResizeMarkers(31); }, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    for (int i = 0; i < 4; ++i) rig.doc.AddMarker(static_cast<MarkerClass>(i), 10 * i, 10);
    c.command(rig.doc);
    const std::vector<Marker> after(rig.doc.Markers().Markers().begin(), rig.doc.Markers().Markers().end());
    rig.recorder.changes.clear();
    rig.doc.Undo();
    const DocumentChange undo = rig.Only();
    EXPECT_EQ(undo.FirstMarker, c.undoFirst);
    EXPECT_EQ(undo.LastMarker, c.undoLast);
    EXPECT_TRUE(undo.History);
    EXPECT_EQ(rig.doc.Markers().Count(), 4);
    rig.recorder.changes.clear();
    rig.doc.Redo();
    EXPECT_TRUE(rig.Only().History);
    ASSERT_EQ(rig.doc.Markers().Count(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(rig.doc.Markers().Markers()[i].Left, after[i].Left);
  }
}

TEST(DocumentUndo, ASizeStepPutsTheSizeBackAndSaysSo) {
  Rig rig;
  rig.doc.AddMarker(MarkerClass::R, 50, 50);
  rig.doc.ResizeMarkers(7);
  rig.doc.ResizeMarkers(44);  // typed on: the same step
  rig.recorder.changes.clear();
  rig.doc.Undo();
  EXPECT_TRUE(rig.Only().MarkerSize);
  EXPECT_EQ(rig.doc.MarkerSize(), 20);
  EXPECT_EQ(rig.doc.Markers().At(1).Width, 20);
  rig.doc.AddMarker(MarkerClass::G, 9, 9);  // drops the size step
  EXPECT_FALSE(rig.doc.History().CanRedo());
  EXPECT_EQ(rig.doc.Markers().At(2).Width, 20);
}

TEST(DocumentUndo, ObserversKeepTheMarkersBeforeTheyAreDiscarded) {
  test::ScratchFolder folder;
  test::WriteText(folder / "set.txt", "; Color   X   Y\r\nK 1 2\r\nK 3 4\r\n");
  Rig rig;
  rig.doc.ClearMarkers();                     // nothing to keep
  rig.doc.ImportMarkers(folder / "set.txt");  // into an empty table: nothing to keep
  EXPECT_TRUE(rig.recorder.countsBeforeDiscard.empty());
  rig.doc.ImportMarkers(folder / "set.txt");
  rig.doc.RestoreMarkers(folder / "set.txt");
  rig.doc.ClearMarkers();
  EXPECT_EQ(rig.recorder.countsBeforeDiscard, (std::vector<int>{2, 4, 2}));

  // A set that cannot be read replaces nothing and discards nothing.
  rig.doc.Undo();
  EXPECT_THROW(rig.doc.RestoreMarkers(folder / "missing.txt"), std::exception);
  EXPECT_EQ(rig.doc.Markers().Count(), 2);
  EXPECT_EQ(rig.recorder.countsBeforeDiscard.size(), 3u);
  EXPECT_EQ(StepName(rig.doc.History().NextUndo().Kind), "Restore markers");
  rig.doc.Undo();
  EXPECT_EQ(rig.doc.Markers().Count(), 4);
}

TEST(DocumentUndo, AChangeMadeOnTheTableDirectlyForgetsTheHistory) {
  Rig rig;
  rig.doc.AddMarker(MarkerClass::R, 1, 1);
  rig.doc.AddMarker(MarkerClass::R, 2, 2);
  rig.doc.Undo();
  rig.doc.Markers().RemoveMarkerAt(1);
  EXPECT_FALSE(rig.doc.History().CanUndo());
  EXPECT_FALSE(rig.doc.History().CanRedo());
  EXPECT_TRUE(rig.recorder.changes.back().History);
  rig.doc.Redo();  // nothing left to redo
  EXPECT_EQ(rig.doc.Markers().Count(), 0);
}

}  // namespace
}  // namespace punctara
