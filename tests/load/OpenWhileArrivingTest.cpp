// The document while a picture arrives: everything Open image sets is set at
// once, and a failure afterwards puts back what the document held.
#include <gtest/gtest.h>

#include <vector>

#include "document/Document.h"

namespace punctara {
namespace {

struct Count : DocumentObserver {
  int changes = 0;
  DocumentChange last;
  void DocumentChanged(const DocumentChange& change) override {
    ++changes;
    last = change;
  }
};

Bitmap Rows(std::int32_t width, std::int32_t height, Colour colour) {
  return Bitmap::Filled(width, height, 24, colour);
}

TEST(OpenWhileArriving, BeginSetsTheOpenAtOnceAndAFailurePutsBackWhatWasThere) {
  Document document;
  document.ReplacePicture(Rows(300, 200, 0x112233));
  document.AddMarker(MarkerClass::G, 10, 10);
  document.AddMarker(MarkerClass::B, 290, 190);
  const std::vector<Marker> before(document.Markers().Markers().begin(), document.Markers().Markers().end());
  const std::size_t stepsBefore = document.History().StepCount();
  Count count;
  document.Subscribe(count);

  const Bitmap store = Rows(1000, 800, 0x445566);
  document.BeginOpenImage("new.jpg", store.TopRows(40), {1000, 800});
  EXPECT_EQ(count.changes, 1);
  EXPECT_TRUE(count.last.Picture && count.last.Extent && count.last.MarkersChanged());
  EXPECT_EQ(document.Image1Extent().Width, 1000);
  EXPECT_EQ(document.Image1Extent().Height, 800);  // the whole size, not the rows shown
  EXPECT_EQ(document.Markers().Count(), 0);
  EXPECT_EQ(document.ImageName(), "new.jpg");
  EXPECT_TRUE(document.OpeningImage());
  // Rows below those shown read as no pixel, never as what the store held.
  EXPECT_EQ(document.Image1Picture().Peek().PixelColour(5, 100), Bitmap::kNoPixel);
  document.ShowMoreRows(store.TopRows(400));
  EXPECT_EQ(count.changes, 1);
  EXPECT_EQ(document.Image1Picture().Peek().PixelColour(5, 100), 0x445566u);

  // Markers placed meanwhile go with the failed picture.
  document.AddMarker(MarkerClass::K, 900, 700);
  document.FailOpenImage();
  EXPECT_FALSE(document.OpeningImage());
  EXPECT_EQ(document.Image1Extent().Width, 300);
  EXPECT_EQ(document.Image1Extent().Height, 200);
  EXPECT_EQ(document.ImageName(), "");
  EXPECT_EQ(document.Image1Picture().Peek().PixelColour(5, 5), 0x112233u);
  ASSERT_EQ(document.Markers().Count(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(document.Markers().Markers()[i].Left, before[i].Left);
    EXPECT_EQ(document.Markers().Markers()[i].Top, before[i].Top);
    EXPECT_EQ(document.Markers().Markers()[i].FillColour, before[i].FillColour);
  }
  EXPECT_EQ(document.Markers().Counter(MarkerClass::K), 0);
  EXPECT_EQ(document.Markers().Counter(MarkerClass::G), 1);
  EXPECT_EQ(document.History().StepCount(), stepsBefore);
  EXPECT_TRUE(count.last.Picture && count.last.Extent && count.last.History);
  document.Unsubscribe(count);
}

TEST(OpenWhileArriving, TheEndPutsTheFinishedPictureInPlaceAndKeepsTheOpen) {
  Document document;
  document.AddMarker(MarkerClass::R, 10, 10);
  const Bitmap store = Rows(64, 48, 0x010203);
  document.BeginOpenImage("a.png", store.TopRows(16), {64, 48});
  Picture finished;
  finished.Assign(store);
  document.EndOpenImage(std::move(finished));
  EXPECT_FALSE(document.OpeningImage());
  EXPECT_EQ(document.Image1Picture().Peek().Height(), 48);
  EXPECT_TRUE(document.Image1Picture().Peek().SharesPixelsWith(store));  // no copy on the way
  // Undo of the open puts the markers back, as after any open.
  ASSERT_TRUE(document.History().CanUndo());
  document.Undo();
  EXPECT_EQ(document.Markers().Count(), 1);
  // Nothing is left to fail.
  document.FailOpenImage();
  EXPECT_EQ(document.ImageName(), "a.png");
}

}  // namespace
}  // namespace punctara
