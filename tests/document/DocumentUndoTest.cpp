// Undo, Redo and Restore markers as commands of the document: one
// notification each, naming what changed; the marker size following a size
// step; observers told before markers are discarded; and a history that never
// outlives a change made behind its back.
#include "document/Document.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "image/BmpWriter.h"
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
  rig.doc.RestoreMarkers(folder / "set.txt", {});
  rig.doc.ClearMarkers();
  EXPECT_EQ(rig.recorder.countsBeforeDiscard, (std::vector<int>{2, 4, 2}));

  // A set that cannot be read replaces nothing and discards nothing.
  rig.doc.Undo();
  EXPECT_THROW(rig.doc.RestoreMarkers(folder / "missing.txt", {}), std::exception);
  EXPECT_EQ(rig.doc.Markers().Count(), 2);
  EXPECT_EQ(rig.recorder.countsBeforeDiscard.size(), 3u);
  EXPECT_EQ(StepName(rig.doc.History().NextUndo().Kind), "Restore markers");
  rig.doc.Undo();
  EXPECT_EQ(rig.doc.Markers().Count(), 4);
}

TEST(DocumentUndo, ASetComesBackOntoItsOwnPictureAndNeverMovedToFitAnother) {
  test::ScratchFolder folder;
  const std::string big = folder / "big.bmp";
  const std::string small = folder / "small.bmp";
  WriteBmpFile(big, Bitmap(900, 700, 24));
  WriteBmpFile(small, Bitmap(300, 200, 24));
  const std::string kept = "; Color   X   Y\r\nR 800 650\r\nG 10 20\r\nB 900 700\r\n";
  test::WriteText(folder / "set.txt", kept);

  // From the empty image area (625 x 385) and from a smaller picture alike,
  // the set's picture is opened and every marker lands where it was kept.
  for (const bool fromSmall : {false, true}) {
    SCOPED_TRACE(fromSmall ? "from a smaller picture" : "from the empty area");
    Rig rig;
    if (fromSmall) rig.doc.OpenImage(small);
    rig.doc.AddMarker(MarkerClass::K, 5, 5);
    rig.recorder.changes.clear();
    rig.doc.RestoreMarkers(folder / "set.txt", big);
    const DocumentChange& change = rig.Only();
    EXPECT_TRUE(change.Picture);
    EXPECT_TRUE(change.Extent);
    EXPECT_EQ(rig.doc.ImageName(), big);
    EXPECT_EQ(rig.doc.Image1Extent().Width, 900);
    rig.doc.ExportMarkers(folder / "out.txt");
    EXPECT_EQ(test::ReadText(folder / "out.txt"), kept);
    EXPECT_EQ(rig.recorder.countsBeforeDiscard, std::vector<int>{1});

    // One step: the undo brings the marker before it back, on the picture now open.
    EXPECT_EQ(StepName(rig.doc.History().NextUndo().Kind), "Restore markers");
    rig.doc.Undo();
    ASSERT_EQ(rig.doc.Markers().Count(), 1);
    EXPECT_EQ(ClassOfColour(rig.doc.Markers().At(1).FillColour), MarkerClass::K);
    EXPECT_EQ(StepName(rig.doc.History().NextUndo().Kind), "Place marker");
  }

  // A picture that cannot be opened, or one that no longer holds the markers
  // (the set's own picture, replaced by a smaller one), is named and changes nothing.
  struct Refusal {
    const char* name;
    std::string image;
    const char* words;
  };
  const Refusal refusals[] = {
      {"moved away", folder / "gone.bmp", "cannot be opened"},
      {"replaced by a smaller one", small, "lie outside"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    Rig rig;
    rig.doc.OpenImage(small);
    rig.doc.AddMarker(MarkerClass::K, 5, 5);
    const std::string message = test::MessageOf([&] { rig.doc.RestoreMarkers(folder / "set.txt", r.image); });
    EXPECT_NE(message.find(r.words), std::string::npos) << message;
    EXPECT_NE(message.find(r.image), std::string::npos) << message;
    EXPECT_EQ(rig.doc.ImageName(), small);
    ASSERT_EQ(rig.doc.Markers().Count(), 1);
    EXPECT_EQ(ClassOfColour(rig.doc.Markers().At(1).FillColour), MarkerClass::K);
    EXPECT_TRUE(rig.recorder.countsBeforeDiscard.empty());
    EXPECT_EQ(StepName(rig.doc.History().NextUndo().Kind), "Place marker");
  }
}

TEST(DocumentUndo, MarkersAnUndoMovedOntoAnotherPictureAreToldApartUntilTheyGo) {
  test::ScratchFolder folder;
  WriteBmpFile(folder / "big.bmp", Bitmap(900, 700, 24));
  WriteBmpFile(folder / "small.bmp", Bitmap(300, 200, 24));
  struct Case {
    const char* name;
    int x, y;     // the marker counted on the big picture
    bool fitted;  // whether Undo of opening the small one moves it
  };
  for (const Case& c : {Case{"beyond the small picture", 800, 600, true}, Case{"within it", 100, 100, false}}) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.doc.OpenImage(folder / "big.bmp");
    rig.doc.AddMarker(MarkerClass::R, c.x, c.y);
    rig.doc.OpenImage(folder / "small.bmp");
    EXPECT_FALSE(rig.doc.MarkersFitted());
    rig.doc.Undo();
    EXPECT_EQ(rig.doc.MarkersFitted(), c.fitted);
    rig.doc.Redo();  // Open image again: no markers in their place
    EXPECT_FALSE(rig.doc.MarkersFitted());
    rig.doc.Undo();
    EXPECT_EQ(rig.doc.MarkersFitted(), c.fitted);
    rig.doc.AddMarker(MarkerClass::G, 5, 5);  // counting on among them
    EXPECT_EQ(rig.doc.MarkersFitted(), c.fitted);
    rig.doc.ClearMarkers();
    EXPECT_FALSE(rig.doc.MarkersFitted());
  }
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
