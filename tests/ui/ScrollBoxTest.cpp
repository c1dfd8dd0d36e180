// Widget tests of ScrollBox1 on the offscreen platform: real Qt mouse and wheel
// events place, remove and drag markers, scroll, and report the readout; what
// the screen shows equals what DrawMarkers burns into a file.
#include "ScrollBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

#include "QtApp.h"
#include "image/DrawMarkers.h"

namespace punctara {
namespace {

// A picture whose pixels all differ from their neighbours, so any shift shows.
Bitmap Pattern(std::int32_t width, std::int32_t height) {
  Bitmap b(width, height, 24);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = b.MutableRow(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y * 5 + x);
      p[2] = static_cast<std::uint8_t>(x ^ y);
    }
  return b;
}

class ScrollBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQApp();
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    sizeField = new QLineEdit(window.get());
    box = new ScrollBox(doc, window.get());
    layout->addWidget(sizeField);
    layout->addWidget(box, 1);
    doc.SetCurrentClass(MarkerClass::B);
    window->resize(634, 430);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    box->setFocus();
  }

  void ShowPicture(std::int32_t width, std::int32_t height) { doc.ReplacePicture(Pattern(width, height)); }

  QWidget* View() const { return box->viewport(); }

  Document doc;
  MarkerTable& table = doc.Markers();
  const Picture& picture = doc.Image1Picture();
  std::unique_ptr<QWidget> window;
  QLineEdit* sizeField = nullptr;
  ScrollBox* box = nullptr;
};

TEST_F(ScrollBoxTest, ClickPlacesAMarkerOfTheCurrentClassAndRightClickRemovesIt) {
  ShowPicture(300, 200);
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(50, 40));
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.At(1).FillColour, ClassColour(MarkerClass::B));
  EXPECT_EQ(CentreX(table.At(1)), 50);
  EXPECT_EQ(CentreY(table.At(1)), 40);
  // A second click of a double click lands on the new marker and adds nothing.
  QTest::mouseDClick(View(), Qt::LeftButton, {}, QPoint(50, 40));
  EXPECT_EQ(table.Count(), 1);
  QTest::mouseClick(View(), Qt::RightButton, {}, QPoint(45, 45));
  EXPECT_EQ(table.Count(), 0);
}

TEST_F(ScrollBoxTest, ImageKeepsItsLayoutSizeUntilAPictureWithBothSidesIsShown) {
  EXPECT_EQ(box->Image1Extent().Width, 625);
  EXPECT_EQ(box->Image1Extent().Height, 385);
  // Before any picture, markers are placed within the 625 x 385 rectangle.
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(600, 370));
  ASSERT_EQ(table.Count(), 1);
  ShowPicture(300, 200);
  EXPECT_EQ(box->Image1Extent().Width, 300);
  doc.ReplacePicture(Bitmap());
  EXPECT_EQ(box->Image1Extent().Width, 300);
  EXPECT_EQ(box->Image1Extent().Height, 200);
}

TEST_F(ScrollBoxTest, DragStopsWithTheGrabPointOnTheImageEdge) {
  ShowPicture(200, 100);
  table.AddMarker(MarkerClass::R, 100, 50);
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(100, 50));
  QTest::mouseMove(View(), QPoint(150, 60));
  QTest::mouseMove(View(), QPoint(500, 60));  // beyond the image, still over the view
  QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(500, 60));
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.At(1).Left, 190);
  EXPECT_EQ(table.At(1).Top, 50);
}

TEST_F(ScrollBoxTest, ExtentReachesTheImageAndEveryMarker) {
  ShowPicture(1000, 800);
  QApplication::processEvents();  // the bars are laid out after their ranges change
  const QSize visible = View()->size();
  EXPECT_EQ(box->horizontalScrollBar()->maximum(), 1000 - visible.width());
  EXPECT_EQ(box->verticalScrollBar()->maximum(), 800 - visible.height());
  table.AddMarker(MarkerClass::R, 1000, 800);  // sticks out 10 pixels past both far edges
  EXPECT_EQ(box->horizontalScrollBar()->maximum(), 1010 - View()->width());
  EXPECT_EQ(box->verticalScrollBar()->maximum(), 810 - View()->height());
  table.RemoveLastMarker();
  EXPECT_EQ(box->verticalScrollBar()->maximum(), 800 - View()->height());
}

TEST_F(ScrollBoxTest, OneWheelNotchScrollsTenPixelsOnlyWithTheFocus) {
  ShowPicture(300, 2000);
  const auto notch = [this](int delta, QWidget* over = nullptr) {
    const QPointF at(5, 5);
    QWidget* target = over != nullptr ? over : View();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  };
  notch(-120);
  EXPECT_EQ(box->verticalScrollBar()->value(), 10);
  EXPECT_EQ(box->ImageOrigin(), QPoint(0, -10));
  notch(-120, box->verticalScrollBar());  // over the bar: the same 10 pixels
  EXPECT_EQ(box->verticalScrollBar()->value(), 20);
  notch(120);
  notch(120);
  notch(120);
  EXPECT_EQ(box->verticalScrollBar()->value(), 0);
  // With the size field focused the wheel does nothing; a click on the image
  // gives the view the focus back.
  sizeField->setFocus();
  notch(-120);
  EXPECT_EQ(box->verticalScrollBar()->value(), 0);
  QTest::mouseClick(View(), Qt::RightButton, {}, QPoint(100, 100));
  EXPECT_TRUE(box->hasFocus());
  notch(-120);
  EXPECT_EQ(box->verticalScrollBar()->value(), 10);
  // A click in the scrolled view places the marker on the picture point beneath.
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(30, 20));
  EXPECT_EQ(CentreY(table.At(1)), 30);
}

TEST_F(ScrollBoxTest, ReadoutReportsThePixelUnderThePointer) {
  ShowPicture(300, 200);
  QSignalSpy spy(box, &ScrollBox::Readout);
  QTest::mouseMove(View(), QPoint(12, 34));
  ASSERT_FALSE(spy.isEmpty());
  const QList<QVariant> texts = spy.takeLast();
  const Colour c = picture.Peek().PixelColour(12, 34);
  EXPECT_EQ(texts[0].toString(), QString("R: %1").arg(c & 0xFF));
  EXPECT_EQ(texts[1].toString(), QString("G: %1").arg((c >> 8) & 0xFF));
  EXPECT_EQ(texts[2].toString(), QString("B: %1").arg((c >> 16) & 0xFF));
  EXPECT_EQ(texts[3].toString(), QString("12,34"));
  // Over the uncovered part of the view nothing is reported.
  QTest::mouseMove(View(), QPoint(400, 300));
  EXPECT_TRUE(spy.isEmpty());
}

TEST_F(ScrollBoxTest, ScreenShowsWhatDrawMarkersSaves) {
  ShowPicture(700, 900);
  // Overlapping markers, one half outside the left edge, one past the bottom
  // edge, one of an odd size.
  table.AddMarker(MarkerClass::R, 100, 100);
  table.AddMarker(MarkerClass::G, 108, 104);
  table.AddMarker(MarkerClass::B, 3, 160);
  table.AddMarker(MarkerClass::K, 400, 300);
  doc.ResizeMarkers(21);
  table.AddMarker(MarkerClass::R, 250, 890);
  box->horizontalScrollBar()->setValue(40);
  box->verticalScrollBar()->setValue(37);
  const QPoint origin = box->ImageOrigin();
  ASSERT_EQ(origin, QPoint(-40, -37));

  Bitmap saved = picture.Peek();
  DrawMarkers(saved, table.Markers());
  const QImage screen = View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(screen.size(), View()->size());
  int compared = 0;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const std::int64_t ix = x - origin.x(), iy = y - origin.y();
      if (ix >= saved.Width() || iy >= saved.Height()) continue;  // off the picture
      const Colour file = saved.PixelColour(ix, iy);
      const QRgb shown = screen.pixel(x, y);
      ASSERT_EQ(static_cast<Colour>(qRed(shown)) | static_cast<Colour>(qGreen(shown)) << 8 |
                    static_cast<Colour>(qBlue(shown)) << 16,
                file)
          << x << "," << y;
      ++compared;
    }
  }
  EXPECT_GT(compared, 300 * 300);
  // The markers really are in view: the overlap shows green over red.
  EXPECT_EQ(saved.PixelColour(112, 104), ClassColour(MarkerClass::G));
}

}  // namespace
}  // namespace punctara
