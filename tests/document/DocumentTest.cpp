// The document's commands and its one notification per command: what each
// command reports, that a many-marker command reports once, and that the
// window's picture rule (Image1 follows a picture with both sides) holds for
// every way a picture comes in.
#include "document/Document.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <vector>

#include "image/BmpWriter.h"
#include "support/ChangeRecorder.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::ScratchFolder;

struct Rig {
  Document doc;
  test::ChangeRecorder recorder;
  Rig() { doc.Subscribe(recorder); }
  ~Rig() { doc.Unsubscribe(recorder); }
  // Classes are handed out in a cycle by ordinal, so after Add(4) each class has one marker, with
  // G at position 2 and K at position 4. The changes are cleared at the end so that Only() sees
  // just the command under test.
  void Add(int n) {
    for (int i = 0; i < n; ++i) doc.AddMarker(static_cast<MarkerClass>(i % kClassCount), 10 * i, 10);
    recorder.changes.clear();
  }
  // The one change the last command reported.
  const DocumentChange& Only() const {
    // The returned reference points into the recorder's vector, so it must not be used after the
    // changes are cleared or another change is recorded. Copy the change if it has to last longer.
    EXPECT_EQ(recorder.changes.size(), 1u);
    return recorder.changes.back();
  }
};

// Builds the expected Counters value: true at the ordinal of each class named, false elsewhere.
std::array<bool, kClassCount> Classes(std::initializer_list<MarkerClass> classes) {
  std::array<bool, kClassCount> result{};
  for (MarkerClass c : classes) result[static_cast<std::size_t>(Ordinal(c))] = true;
  return result;
}

// Each case starts from four markers. Removing position 2 reports 2 to 4, because the markers
// behind it move up and the old last position falls empty. Moving or resizing leaves the counters
// alone. An add made directly on the table is reported too, but as the whole range 1 to 5 instead
// of just position 5.
TEST(Document, EachMarkerCommandReportsOnceWhichPositionsAndCountersChanged) {
  const std::array<bool, kClassCount> all{true, true, true, true};
  struct Case {
    const char* name;
    void (*command)(Document&);
    int first, last;
    std::array<bool, kClassCount> counters;
  };
  const Case cases[] = {
      {"add", [](Document& d) { d.AddMarker(MarkerClass::B, 5, 5); }, 5, 5, Classes({MarkerClass::B})},
      {"remove 2", [](Document& d) { d.RemoveMarkerAt(2); }, 2, 4, Classes({MarkerClass::G})},
      {"remove last", [](Document& d) { d.RemoveLastMarker(); }, 4, 4, Classes({MarkerClass::K})},
      {"move 3", [](Document& d) { d.MoveMarker(3, 1, 2); }, 3, 3, {}},
      {"clear", [](Document& d) { d.ClearMarkers(); }, 1, 4, all},
      {"resize", [](Document& d) { d.ResizeMarkers(31); }, 1, 4, {}},
      {"direct on the table", [](Document& d) { d.Markers().AddMarker(MarkerClass::R, 1, 1); }, 1, 5,
       Classes({MarkerClass::R})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Add(4);
    c.command(rig.doc);
    const DocumentChange& change = rig.Only();
    EXPECT_EQ(change.FirstMarker, c.first);
    EXPECT_EQ(change.LastMarker, c.last);
    EXPECT_EQ(change.CountBefore, 4);
    EXPECT_EQ(change.Counters, c.counters);
    EXPECT_FALSE(change.Picture);
    EXPECT_FALSE(change.Extent);
  }
}

TEST(Document, CommandsThatChangeNothingStaySilent) {
  Rig rig;
  rig.doc.RemoveMarkerAt(1);
  rig.doc.RemoveLastMarker();
  rig.doc.MoveMarker(1, 0, 0);
  EXPECT_TRUE(rig.recorder.changes.empty());
  // The table is filled directly with G alone, so a counter of 0 for R afterwards proves that the
  // refused marker was not counted either.
  for (int i = 0; i < MarkerTable::kCapacity; ++i) rig.doc.Markers().AddMarker(MarkerClass::G, 1, 1);
  rig.recorder.changes.clear();
  rig.doc.AddMarker(MarkerClass::R, 2, 2);  // the table is full
  EXPECT_TRUE(rig.recorder.changes.empty());
  EXPECT_EQ(rig.doc.Markers().Counter(MarkerClass::R), 0);
}

// With two markers present, the three good lines land at positions 3 to 5. The bad file fails on
// its third line, but the two K markers read before it stay in the table and are reported as 6 to
// 7.
TEST(Document, ImportReportsTheAppendedMarkersOnceEvenWhenItFails) {
  ScratchFolder folder;
  test::WriteText(folder / "good.txt", "R 10 10\r\nG 20 20\r\nB 30 30\r\n");
  test::WriteText(folder / "bad.txt", "K 1 1\r\nK 2 2\r\nK x 3\r\n");
  Rig rig;
  rig.Add(2);
  rig.doc.ImportMarkers(folder / "good.txt");
  // A copy, not a reference, because the recorder is cleared before the second import.
  DocumentChange change = rig.Only();
  EXPECT_EQ(change.FirstMarker, 3);
  EXPECT_EQ(change.LastMarker, 5);
  EXPECT_EQ(change.Counters, Classes({MarkerClass::R, MarkerClass::G, MarkerClass::B}));

  rig.recorder.changes.clear();
  EXPECT_THROW(rig.doc.ImportMarkers(folder / "bad.txt"), std::exception);
  change = rig.Only();
  EXPECT_EQ(change.FirstMarker, 6);
  EXPECT_EQ(change.LastMarker, 7);
  EXPECT_EQ(rig.doc.Markers().Counter(MarkerClass::K), 2);
}

// Without a picture Image1 measures 625 x 385; opening the file takes it to 40 x 30. The reported
// range 1 to 3 covers the markers that were cleared, so it refers to positions that no longer
// exist when the observer is told.
TEST(Document, OpenImageInstallsThePictureFollowsItAndClearsTheTableInOneChange) {
  ScratchFolder folder;
  WriteBmpFile(folder / "a.bmp", Bitmap::Filled(40, 30, 24, 0x123456));
  Rig rig;
  EXPECT_EQ(rig.doc.Image1Extent().Width, 625);
  EXPECT_EQ(rig.doc.Image1Extent().Height, 385);
  rig.Add(3);
  rig.doc.OpenImage(folder / "a.bmp");
  const DocumentChange& change = rig.Only();
  EXPECT_TRUE(change.Picture);
  EXPECT_TRUE(change.Extent);
  EXPECT_EQ(change.FirstMarker, 1);
  EXPECT_EQ(change.LastMarker, 3);
  EXPECT_EQ(rig.doc.Markers().Count(), 0);
  EXPECT_EQ(rig.doc.Image1Extent().Width, 40);
  EXPECT_EQ(rig.doc.Image1Extent().Height, 30);

  // A failed open changes nothing that is reported, and keeps the markers.
  rig.Add(2);
  EXPECT_THROW(rig.doc.OpenImage(folder / "missing.bmp"), Error);
  EXPECT_TRUE(rig.recorder.changes.empty());
  EXPECT_EQ(rig.doc.Markers().Count(), 2);

  // A 0 x 0 picture keeps Image1's size.
  rig.doc.ReplacePicture(Bitmap());
  EXPECT_TRUE(rig.Only().Picture);
  EXPECT_FALSE(rig.Only().Extent);
  EXPECT_EQ(rig.doc.Image1Extent().Width, 40);
}

// A name ending in .jpg is turned down with false and no notification. The mask is black and 10 x
// 10, so (5, 5) lies under it and turns black, while (20, 5) lies outside and shows the white
// fill. The new picture has the size Image1 already had, hence no Extent change.
TEST(Document, OpenMaskOnAnEmptyPictureFillsImage1WithWhiteFirst) {
  ScratchFolder folder;
  WriteBmpFile(folder / "m.bmp", Bitmap::Filled(10, 10, 24, 0x000000));
  Rig rig;
  EXPECT_FALSE(rig.doc.OpenMask(folder / "m.jpg"));
  EXPECT_TRUE(rig.recorder.changes.empty());
  EXPECT_TRUE(rig.doc.OpenMask(folder / "m.bmp"));
  const DocumentChange& change = rig.Only();
  EXPECT_TRUE(change.Picture);
  EXPECT_FALSE(change.Extent);
  const Bitmap& picture = rig.doc.Image1Picture().Peek();
  EXPECT_EQ(picture.Width(), 625);
  EXPECT_EQ(picture.Height(), 385);
  EXPECT_EQ(picture.PixelColour(5, 5), 0x000000u);
  EXPECT_EQ(picture.PixelColour(20, 5), 0xFFFFFFu);
}

// An observer's failure reaches whoever ran the command, unless the command
// failed itself: then the command's failure is the one that comes out. Either
// way the command is closed, and the next one reports normally.
TEST(Document, AnObserversFailureComesOutUnlessTheCommandFailedFirst) {
  ScratchFolder folder;
  test::WriteText(folder / "bad.txt", "K 1 1\r\nK x 3\r\n");
  struct Thrower : DocumentObserver {
    bool armed = true;
    void DocumentChanged(const DocumentChange&) override {
      if (armed) throw std::logic_error("observer");
    }
  } thrower;
  Rig rig;
  rig.doc.Subscribe(thrower);

  EXPECT_THROW(rig.doc.AddMarker(MarkerClass::R, 1, 1), std::logic_error);
  // The handlers run from the narrower type to the wider one, so a logic_error from the observer
  // is told apart from the import's own exception. This works as long as the import does not fail
  // with a type derived from std::logic_error.
  try {
    rig.doc.ImportMarkers(folder / "bad.txt");
    ADD_FAILURE() << "the import did not fail";
  } catch (const std::logic_error&) {
    ADD_FAILURE() << "the observer's failure hid the import's";
  } catch (const std::exception&) {
  }

  thrower.armed = false;
  rig.recorder.changes.clear();
  rig.doc.AddMarker(MarkerClass::G, 2, 2);
  // G is third: the R whose notification threw and the K read before the bad line both stayed in
  // the table.
  EXPECT_EQ(rig.Only().FirstMarker, 3);
  EXPECT_EQ(rig.doc.Markers().Count(), 3);
  rig.doc.Unsubscribe(thrower);
}

TEST(Document, EveryObserverIsToldAndOneMayLeaveWhileBeingTold) {
  Document doc;
  test::ChangeRecorder second;
  struct Leaver : DocumentObserver {
    Document* doc = nullptr;
    int calls = 0;
    void DocumentChanged(const DocumentChange&) override {
      ++calls;
      doc->Unsubscribe(*this);
    }
  } leaver;
  leaver.doc = &doc;
  doc.Subscribe(leaver);
  doc.Subscribe(second);
  doc.AddMarker(MarkerClass::R, 1, 1);
  doc.AddMarker(MarkerClass::R, 2, 2);
  EXPECT_EQ(leaver.calls, 1);
  EXPECT_EQ(second.changes.size(), 2u);
  doc.Unsubscribe(second);
}

// std::nullopt means the name can be used. The extension is compared without regard to case and
// quoted in capitals in the message. A name with no extension quotes nothing, which leaves two
// spaces before "file".
TEST(Document, OnlyABmpNameCanHoldTheMarkerBitmap) {
  EXPECT_EQ(MarkerBitmapNameProblem("/tmp/a.bmp"), std::nullopt);
  EXPECT_EQ(MarkerBitmapNameProblem("/tmp/a.Bmp"), std::nullopt);
  EXPECT_EQ(MarkerBitmapNameProblem("/tmp/a.jpg"), "Can not save mask to a .JPG file");
  EXPECT_EQ(MarkerBitmapNameProblem("/tmp/a"), "Can not save mask to a  file");
}

}  // namespace
}  // namespace punctara

namespace punctara {
namespace {

// Image name, extent, markers (class and centre) and what Undo offers.
struct Seen {
  std::string name;
  std::int32_t width, height, count;
  bool canUndo;
  bool operator==(const Seen&) const = default;
};
Seen SeenOf(const Document& doc) {
  return {doc.ImageName(), doc.Image1Extent().Width, doc.Image1Extent().Height, doc.Markers().Count(),
          doc.History().CanUndo()};
}

TEST(Document, InstallImageDoesWhatOpenImageDoesOnceThePictureIsRead) {
  ScratchFolder folder;
  WriteBmpFile(folder / "a.bmp", Bitmap::Filled(40, 30, 24, 0x123456));
  Rig opened, installed;
  opened.Add(3);
  installed.Add(3);
  opened.doc.OpenImage(folder / "a.bmp");
  Picture picture;
  picture.Assign(Bitmap::Filled(40, 30, 24, 0x123456));
  installed.doc.InstallImage(folder / "a.bmp", std::move(picture));
  const DocumentChange& a = opened.Only();
  const DocumentChange& b = installed.Only();
  EXPECT_EQ(std::tie(a.Picture, a.Extent, a.FirstMarker, a.LastMarker, a.Counters),
            std::tie(b.Picture, b.Extent, b.FirstMarker, b.LastMarker, b.Counters));
  EXPECT_EQ(SeenOf(opened.doc), SeenOf(installed.doc));
  // Undo puts the markers back onto the new picture in both.
  opened.doc.Undo();
  installed.doc.Undo();
  EXPECT_EQ(SeenOf(installed.doc).count, 3);
  EXPECT_EQ(SeenOf(opened.doc), SeenOf(installed.doc));
}

TEST(Document, SavedMarkersLoadAsOneChangeUndoDoesNotTakeBack) {
  ScratchFolder folder;
  test::WriteText(folder / "saved.txt", "; Color   X   Y\r\nR 5 6\r\nK 900 7\r\n");
  Rig rig;
  rig.doc.ResizeMarkers(12);
  rig.recorder.changes.clear();
  const UndoHistory before = rig.doc.SwapHistory(UndoHistory());  // the history of the picture left
  EXPECT_TRUE(before.CanUndo());
  rig.recorder.changes.clear();
  rig.doc.LoadSavedMarkers(folder / "saved.txt");
  EXPECT_EQ(rig.Only().FirstMarker, 1);
  EXPECT_EQ(rig.Only().LastMarker, 2);
  EXPECT_TRUE(rig.Only().Counters[0] && rig.Only().Counters[3]);
  ASSERT_EQ(rig.doc.Markers().Count(), 2);
  EXPECT_EQ(rig.doc.Markers().At(1).Width, 12);      // the size in force
  EXPECT_EQ(CentreX(rig.doc.Markers().At(2)), 625);  // kept inside the image as an import keeps it
  EXPECT_FALSE(rig.doc.History().CanUndo());
  // The same markers from memory give the same table.
  Rig copy;
  copy.doc.ResizeMarkers(12);
  const std::vector<Marker> saved(rig.doc.Markers().Markers().begin(), rig.doc.Markers().Markers().end());
  copy.doc.LoadSavedMarkers(saved);
  ASSERT_EQ(copy.doc.Markers().Count(), 2);
  EXPECT_EQ(CentreY(copy.doc.Markers().At(2)), 7);
  // A file that fails leaves the table as it was and records nothing.
  test::WriteText(folder / "broken.txt", "; Color   X   Y\r\nR 1 1\r\nG 1 x\r\n");
  Rig empty;
  EXPECT_THROW(empty.doc.LoadSavedMarkers(folder / "broken.txt"), IoError);
  EXPECT_EQ(empty.doc.Markers().Count(), 0);
  // Swapping in a history that stands at the same revision still says so.
  rig.recorder.changes.clear();
  UndoHistory same = rig.doc.SwapHistory(UndoHistory());
  rig.recorder.changes.clear();
  rig.doc.SwapHistory(std::move(same));
  EXPECT_TRUE(rig.Only().History);
  // Swapping the history back brings its steps and says Undo changed.
  rig.recorder.changes.clear();
  const UndoHistory loaded = rig.doc.SwapHistory(UndoHistory(before));
  EXPECT_FALSE(loaded.CanUndo());
  EXPECT_TRUE(rig.Only().History);
  EXPECT_TRUE(rig.doc.History().CanUndo());
}

}  // namespace
}  // namespace punctara
