// The document's display mapping: Save image writes the same bytes as before
// while nothing is adjusted and the mapped picture under the markers when
// something is; what the points come to on 8- and 16-bit pictures; and when
// another picture brings the default back.
#include <gtest/gtest.h>

#include <vector>

#include "document/Document.h"
#include "image/BmpReader.h"
#include "image/ImageFiles.h"
#include "support/ChangeRecorder.h"
#include "support/DimCells.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::ScratchFolder;

// A colourful 8-bit picture and a dim 16-bit one (background 100, a cell of
// 1000, one hot pixel) as files.
struct Pictures {
  ScratchFolder folder;
  std::string colour = folder / "colour.bmp";
  std::string deep = folder / "cells.tif";
  Pictures() {
    Picture p;
    Bitmap b(64, 48, 24);
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 64; ++x) {
        std::uint8_t* px = b.MutableRow(y) + 3 * x;
        px[0] = static_cast<std::uint8_t>(x * 4);
        px[1] = static_cast<std::uint8_t>(y * 5);
        px[2] = static_cast<std::uint8_t>(x + y);
      }
    p.Assign(std::move(b));
    SaveImageFile(colour, p, {});
    test::WriteBytes(deep, test::EncodeTiff({test::DimCellsTiff()}));
  }
};

TEST(DocumentDisplay, WithNothingAdjustedSaveImageWritesTheBytesItAlwaysWrote) {
  Pictures files;
  for (const std::string& image : {files.colour, files.deep}) {
    Document doc;
    doc.OpenImage(image);
    doc.AddMarker(MarkerClass::R, 10, 10);
    doc.AddMarker(MarkerClass::K, 30, 25);
    for (const char* name : {"out.bmp", "out.jpg"}) {
      SCOPED_TRACE(image + " " + name);
      const std::string expected = files.folder / (std::string("expected-") + name);
      SaveImageFile(expected, doc.Image1Picture(), doc.Markers().Markers());
      const std::string saved = files.folder / name;
      doc.SaveImage(saved);
      EXPECT_EQ(test::ReadBytes(saved), test::ReadBytes(expected));
      // An adjustment taken back by Reset leaves nothing behind.
      doc.SetDisplay(DisplayMapping::Fixed(10, 90, 1.5));
      doc.SetDisplay(DisplayMapping{});
      EXPECT_EQ(doc.ShownTable(), nullptr);
      doc.SaveImage(saved);
      EXPECT_EQ(test::ReadBytes(saved), test::ReadBytes(expected));
    }
  }
}

TEST(DocumentDisplay, SaveImageBurnsTheMarkersIntoTheMappedPicture) {
  Pictures files;
  Document doc;
  doc.OpenImage(files.colour);
  doc.AddMarker(MarkerClass::R, 40, 30);  // square 30..50 x 20..40
  const DisplayLevels levels{50, 150, 1.0, DisplayChannel::Green};
  doc.SetDisplay(DisplayMapping::Fixed(50, 150, 1.0, DisplayChannel::Green));
  const std::string out = files.folder / "mapped.bmp";
  doc.SaveImage(out);
  const Bitmap saved = ReadBmpFile(out);
  const Bitmap& picture = doc.Image1Picture().Peek();
  ASSERT_EQ(saved.Width(), picture.Width());
  for (const auto& [x, y] : {std::pair{0, 0}, {5, 20}, {63, 47}, {10, 40}}) {
    const std::uint8_t grey = ShownLevel(GreenOf(picture.PixelColour(x, y)), levels);
    EXPECT_EQ(saved.PixelColour(x, y), Colour{grey} * 0x010101u) << x << "," << y;
  }
  // The marker keeps its class colour: the mapping is for the picture alone.
  EXPECT_EQ(saved.PixelColour(40, 30), 0x0000FFu);
  // The picture shown is not changed by saving.
  EXPECT_EQ(doc.Image1Picture().Peek().PixelColour(0, 0), picture.PixelColour(0, 0));
}

TEST(DocumentDisplay, ASixteenBitPictureIsSavedFromItsStoredSamples) {
  Pictures files;
  Document doc;
  doc.OpenImage(files.deep);
  // Points beyond the read stretch (100..1000) reach values it held at white.
  doc.SetDisplay(DisplayMapping::Fixed(0, 65535));
  const std::string out = files.folder / "wide.bmp";
  doc.SaveImage(out);
  const Bitmap saved = ReadBmpFile(out);
  EXPECT_EQ(saved.PixelColour(4, 3), 0xFFFFFFu);    // the hot pixel, white only now
  EXPECT_EQ(saved.PixelColour(25, 25), 0x040404u);  // 1000 of 65535
  EXPECT_EQ(saved.PixelColour(0, 0), 0x000000u);    // 100 of 65535
  EXPECT_EQ(doc.Image1Picture().Peek().PixelColour(4, 3), 0xFFFFFFu);
  EXPECT_EQ(doc.Image1Picture().Peek().PixelColour(25, 25), 0xFFFFFFu);  // the picture itself stays
}

TEST(DocumentDisplay, PointsComeToThePicturesOwnUnits) {
  Pictures files;
  Document doc;
  doc.OpenImage(files.deep);
  EXPECT_TRUE(doc.Units().Deep);
  // The default is the stretch the picture was read with; Auto finds the same.
  EXPECT_EQ(doc.ShownLevels(), (DisplayLevels{100, 1000, 1.0}));
  DisplayMapping autoPoints;
  autoPoints.Kind = DisplayMapping::Points::Auto;
  doc.SetDisplay(autoPoints);
  EXPECT_EQ(doc.ShownLevels(), (DisplayLevels{100, 1000, 1.0}));
  doc.SetDisplay(DisplayMapping::Fixed(0, 3000, 2.0));
  EXPECT_EQ(doc.ShownLevels(), (DisplayLevels{0, 3000, 2.0}));
  ASSERT_NE(doc.ShownTable(), nullptr);
  // The cell's byte (255, for 1000) shows as sqrt(1000 / 3000).
  EXPECT_EQ((*doc.ShownTable())[255], 147);
  EXPECT_EQ(doc.Histogram().Shown(DisplayChannel::All)[1000], 100u);

  // On an 8-bit picture a kept point beyond 255 is held at 255.
  doc.SetDisplayKept(true);
  doc.OpenImage(files.colour);
  EXPECT_FALSE(doc.Units().Deep);
  EXPECT_EQ(doc.ShownLevels(), (DisplayLevels{0, 255, 2.0}));
  doc.SetDisplay(autoPoints);
  const SamplePoints q = SampleHistogram::OfBitmap(doc.Image1Picture().Peek()).Quantiles(DisplayChannel::All);
  EXPECT_EQ(doc.ShownLevels(), (DisplayLevels{q.Low, q.High, 1.0}));
}

TEST(DocumentDisplay, AnotherPictureBringsTheDefaultBackUnlessTheMappingIsKept) {
  Pictures files;
  Document doc;
  test::ChangeRecorder recorder;
  doc.Subscribe(recorder);
  const DisplayMapping mapping = DisplayMapping::Fixed(20, 200, 1.0, DisplayChannel::Red);
  doc.SetDisplay(mapping);
  ASSERT_EQ(recorder.changes.size(), 1u);
  EXPECT_TRUE(recorder.changes.back().Display);
  EXPECT_FALSE(recorder.changes.back().Picture);
  doc.SetDisplay(mapping);  // no change, no report
  EXPECT_EQ(recorder.changes.size(), 1u);

  doc.OpenImage(files.colour);
  EXPECT_EQ(doc.Display(), DisplayMapping{});
  EXPECT_TRUE(recorder.changes.back().Display);

  doc.SetDisplayKept(true);
  doc.SetDisplay(mapping);
  doc.OpenImage(files.colour);
  EXPECT_EQ(doc.Display(), mapping);
  EXPECT_NE(doc.ShownTable(), nullptr);

  // Fixed 16-bit points go when a mask leaves the 8-bit picture alone.
  doc.SetDisplayKept(false);
  doc.OpenImage(files.deep);
  doc.SetDisplay(DisplayMapping::Fixed(500, 2000));
  const std::string mask = files.folder / "mask.bmp";
  {
    Picture m;
    Bitmap bits = Bitmap::Filled(4, 4, 24, 0xFFFFFF);
    bits.MutableRow(1)[0] = 0;
    m.Assign(std::move(bits));
    SaveImageFile(mask, m, {});
  }
  ASSERT_TRUE(doc.OpenMask(mask));
  EXPECT_FALSE(doc.Units().Deep);
  EXPECT_EQ(doc.Display().Kind, DisplayMapping::Points::Default);
  doc.Unsubscribe(recorder);
}

}  // namespace
}  // namespace punctara
