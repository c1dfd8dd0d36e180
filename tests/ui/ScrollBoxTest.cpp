// Widget tests of ScrollBox1 on the offscreen platform: real Qt mouse and wheel
// events place, remove and drag markers, scroll, and report the readout; what
// the screen shows equals what DrawMarkers burns into a file.
#include "ScrollBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "QtApp.h"
#include "image/DrawMarkers.h"
#include "support/PatternPicture.h"

namespace punctara {
namespace {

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

  void ShowPicture(std::int32_t width, std::int32_t height) { doc.ReplacePicture(test::PatternPicture(width, height)); }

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

// A new picture is shown before its reduced copies are made: they follow its
// first paint, so a hidden view makes none until it is shown.
TEST_F(ScrollBoxTest, ReducedCopiesOfANewPictureFollowItsFirstPaint) {
  window->hide();
  ShowPicture(300, 200);
  QTest::qWait(50);
  EXPECT_FALSE(box->ReducedCopiesReady());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return box->ReducedCopiesReady(); }, 2000));

  ShowPicture(200, 300);
  EXPECT_FALSE(box->ReducedCopiesReady());
  EXPECT_TRUE(QTest::qWaitFor([&] { return box->ReducedCopiesReady(); }, 2000));
}

// With a scheduler the copies are made off the window's thread once the
// picture is painted below 100 %. Until they are taken over the reduced view
// shows the picture's preview; copies of a picture replaced before their
// arrival are refused, and the next picture's copies follow its own paint.
TEST_F(ScrollBoxTest, ReducedCopiesMadeInTheBackgroundAreTakenOnlyForThePictureShown) {
  BackgroundWork work(2);
  box->UseBackgroundWork(work);
  ShowPicture(300, 200);
  View()->repaint();
  work.WaitIdle();
  QApplication::processEvents();
  EXPECT_FALSE(box->ReducedCopiesReady());  // at 100 % none are made
  box->SetZoom(Zoom(1, 4));
  // The picture area of the view as the zoomed view draws it, with or without copies.
  const auto expected = [&](bool withCopies) {
    QImage frame(View()->size(), QImage::Format_RGB32);
    ZoomedView view;
    if (withCopies) view.Prepare(picture.Peek());
    MarkerRaster raster;
    view.Render({frame.bits(), frame.bytesPerLine(), frame.width(), frame.height(), 4}, picture.Peek(), {}, Zoom(1, 4),
                0, 0, 0, raster);
    return frame.copy(0, 0, 100, 75);
  };
  const auto shown = [&] { return View()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, 100, 75); };

  ShowPicture(400, 300);
  View()->repaint();  // the first paint starts the copies
  ASSERT_NE(expected(false), expected(true));
  EXPECT_FALSE(box->ReducedCopiesReady());
  EXPECT_EQ(shown(), expected(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->ReducedCopiesReady(); }, 2000));
  EXPECT_EQ(shown(), expected(true));

  // Copies of this content are on their way when the next picture comes.
  doc.ReplacePicture(test::PatternPicture(400, 300));  // a new content of the same pixels
  View()->repaint();
  work.WaitIdle();
  window->hide();
  doc.ReplacePicture(Bitmap::Filled(400, 300, 24, 0x336699));
  QApplication::processEvents();
  EXPECT_FALSE(box->ReducedCopiesReady());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->ReducedCopiesReady(); }, 2000));
  EXPECT_EQ(shown(), expected(true));
  window.reset();  // the view goes before its scheduler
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

// Where a part of a scroll bar lies, as its style draws it.
QRect PartOf(QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.subControls = QStyle::SC_All;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

TEST_F(ScrollBoxTest, ArrowAndPageClicksGlideInSubStepsWhileTheThumbMovesAtOnce) {
  ShowPicture(300, 3000);
  QScrollBar* bar = box->verticalScrollBar();
  QApplication::processEvents();  // the bar shows at the next layout
  ASSERT_TRUE(bar->isVisible());
  struct Case {
    const char* name;
    QStyle::SubControl part;
    int subSteps;
    int distance;
  };
  const Case cases[] = {
      {"line", QStyle::SC_ScrollBarAddLine, 4, bar->singleStep()},
      {"page", QStyle::SC_ScrollBarAddPage, 12, bar->pageStep()},
  };
  for (const Case& c : cases) {
    bar->setValue(0);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<int, qint64>> seen;  // position, nanoseconds
    const QMetaObject::Connection watch = QObject::connect(
        bar, &QScrollBar::valueChanged, [&](int value) { seen.emplace_back(value, clock.nsecsElapsed()); });
    QTest::mouseClick(bar, Qt::LeftButton, {}, PartOf(bar, c.part).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == c.distance; }, 2000)) << c.name;
    QTest::qWait(50);  // nothing more comes
    QObject::disconnect(watch);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(c.subSteps)) << c.name;
    for (int i = 0; i < c.subSteps; ++i) {
      const auto index = static_cast<std::size_t>(i);
      EXPECT_EQ(seen[index].first, c.distance * (i + 1) / c.subSteps) << c.name << " sub-step " << i;
      if (i > 0) {
        EXPECT_GE(seen[index].second - seen[index - 1].second, 10'000'000) << c.name << " sub-step " << i;
      }
    }
    // The view moved with the bar.
    EXPECT_EQ(box->ImageOrigin().y(), -c.distance) << c.name;
  }

  // The thumb, dragged, takes the view along at once.
  bar->setValue(0);
  const QPoint thumb = PartOf(bar, QStyle::SC_ScrollBarSlider).center();
  QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
  QMouseEvent drag(QEvent::MouseMove, QPointF(thumb + QPoint(0, 40)), bar->mapToGlobal(QPointF(thumb + QPoint(0, 40))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &drag);
  const int dragged = bar->value();
  EXPECT_GT(dragged, 40);
  EXPECT_EQ(box->ImageOrigin().y(), -dragged);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, 40));
}

// A view whose rendering runs out of memory while the flag is set.
class StarvedScrollBox : public ScrollBox {
 public:
  using ScrollBox::ScrollBox;
  bool starved = true;

 protected:
  void RenderFrame(const RasterTarget& frame, Colour background) override {
    if (starved) throw std::bad_alloc();
    ScrollBox::RenderFrame(frame, background);
  }
};

TEST_F(ScrollBoxTest, RunningOutOfMemoryWhilePaintingLeavesTheViewBlankForThatPaint) {
  ShowPicture(100, 100);
  StarvedScrollBox starved(doc);
  starved.resize(200, 150);
  starved.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&starved));
  const QImage blank = starved.viewport()->grab().toImage();
  EXPECT_EQ(QColor(blank.pixel(10, 10)), starved.palette().color(QPalette::Window));
  starved.starved = false;
  const QImage painted = starved.viewport()->grab().toImage();
  const std::uint8_t* p = picture.Peek().Row(10) + 10 * 3;
  EXPECT_EQ(QColor(painted.pixel(10, 10)), QColor(p[2], p[1], p[0]));
}

}  // namespace
}  // namespace punctara
