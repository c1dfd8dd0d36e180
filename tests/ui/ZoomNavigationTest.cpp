// Widget tests of zoom and keyboard navigation in the main window on the
// offscreen platform: the View menu, zoom steps, fit and the zoom in status
// panel 0, the view at a zoom against the saved image, Ctrl+wheel about the
// pointer, Shift+wheel, navigation keys, Space panning, the class keys and
// the class-coloured crosshair.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "PanelStatusBar.h"
#include "QtApp.h"
#include "ScrollBox.h"
#include "SpinEdit.h"
#include "UiTestDoubles.h"
#include "Unit1.h"
#include "image/DrawMarkers.h"
#include "image/ImageFiles.h"
#include "support/FormDocument.h"
#include "support/PatternPicture.h"

namespace punctara {
namespace {

Colour ColourOf(QRgb rgb) {
  return static_cast<Colour>(qRed(rgb)) | static_cast<Colour>(qGreen(rgb)) << 8 | static_cast<Colour>(qBlue(rgb)) << 16;
}

// The bounding box of the pixels that differ between two grabs of the view.
QRect Differing(const QImage& a, const QImage& b) {
  QRect box;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

class ZoomNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQApp();
    form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    box = form->ScrollBox1;
  }
  void TearDown() override {
    form.reset();
    // Later tests read the pointer's position too.
    QCursor::setPos(pointerBefore);
  }

  void ShowPicture(std::int32_t width, std::int32_t height) {
    form->Doc().ReplacePicture(test::PatternPicture(width, height));
    QApplication::processEvents();
  }
  QWidget* View() const { return box->viewport(); }
  QString Panel(int i) const { return form->StatusBar->PanelText(i); }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
  }
  // One notch of the wheel over the view at `at`, sent where the window sends it.
  void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(at, View()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &wheel);
  }
  // The image pixel the readout reports for the pointer at a view point.
  QString PixelAt(QPoint at) {
    QTest::mouseMove(View(), at);
    return Panel(4);
  }

  // Rests the pointer over the view at `at` without any button, as a user who
  // only looks.
  void RestPointer(QPoint at) {
    QCursor::setPos(View()->mapToGlobal(at));
    QApplication::processEvents();
  }
  QImage Grab() const { return View()->grab().toImage(); }

  const QPoint pointerBefore = QCursor::pos();
  QTemporaryDir dir;
  test::ScriptedDialogs dialogs;
  test::RecordingMessages messages;
  std::unique_ptr<TForm1> form;
  ScrollBox* box = nullptr;
};

TEST_F(ZoomNavigationTest, ViewMenuStandsBeforeGoAndHelpWithItsEntriesShortcutsAndHints) {
  const QList<QAction*> bar = form->MainMenu1->actions();
  ASSERT_GE(bar.size(), 4);
  EXPECT_EQ(bar.first(), form->File1->menuAction());
  EXPECT_EQ(bar[bar.size() - 3], form->View1->menuAction());
  EXPECT_EQ(bar[bar.size() - 2], form->Go1->menuAction());
  EXPECT_EQ(bar.last(), form->Help1->menuAction());
  EXPECT_EQ(form->View1->title(), QStringLiteral("&View"));
  struct Case {
    QAction* action;
    const char* caption;
    const char* shortcuts;
    const char* hint;
  };
  const Case cases[] = {
      {form->ViewZoomInItem, "Zoom &in", "Ctrl++; Ctrl+=", "Enlarge the view of the picture"},
      {form->ViewZoomOutItem, "Zoom &out", "Ctrl+-", "Reduce the view of the picture"},
      {form->ViewActualSizeItem, "&Actual size", "Ctrl+0", "Show the picture at its actual size"},
      {form->ViewFitItem, "&Fit to window", "Ctrl+9", "Fit the whole picture into the window"},
  };
  // The marker choices, Adjust display and the counts panel follow the zoom entries (MarkerViewTest).
  ASSERT_EQ(form->View1->actions().size(), 11);
  form->View1->popup(form->mapToGlobal(QPoint(40, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->View1));
  EXPECT_EQ(Panel(0), QStringLiteral("View related commands"));
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(form->View1->actions()[i], c.action) << c.caption;
    EXPECT_EQ(c.action->text(), QString::fromLatin1(c.caption));
    EXPECT_EQ(QKeySequence::listToString(c.action->shortcuts()), QString::fromLatin1(c.shortcuts));
    QTest::keyClick(form->View1, Qt::Key_Down);
    EXPECT_EQ(Panel(0), QString::fromLatin1(c.hint));
  }
  QTest::keyClick(form->View1, Qt::Key_Escape);
  EXPECT_EQ(Panel(0), QString());
}

TEST_F(ZoomNavigationTest, ZoomKeysStepThroughTheTableAndPanel0ShowsTheZoomWhileNoHintShows) {
  ShowPicture(300, 200);
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(box->CurrentZoom(), Zoom(3, 2));
  Key(Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(box->CurrentZoom(), Zoom(2, 1));
  EXPECT_EQ(Panel(0), QStringLiteral("Zoom 200%"));
  // A hint takes the panel while a menu is open; the zoom comes back after.
  form->File1->popup(form->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->File1));
  EXPECT_EQ(Panel(0), QStringLiteral("File related commands"));
  form->File1->close();
  EXPECT_EQ(Panel(0), QStringLiteral("Zoom 200%"));
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(box->CurrentZoom(), Zoom(2, 3));
  EXPECT_EQ(Panel(0), QStringLiteral("Zoom 67%"));
  for (int i = 0; i < 10; ++i) Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(box->CurrentZoom(), Zoom(1, 8));
  Key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(box->CurrentZoom().IsActualSize());
  EXPECT_EQ(Panel(0), QString());
  // The zoom keys work with the focus in the size field too.
  form->SizeSpinEdit->Editor()->setFocus();
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(box->CurrentZoom(), Zoom(3, 2));
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("20"));
}

TEST_F(ZoomNavigationTest, FitShowsTheWholePictureWithoutScrollBars) {
  for (const QSize size : {QSize(3000, 1000), QSize(1000, 3000), QSize(100, 50), QSize(10, 5)}) {
    ShowPicture(size.width(), size.height());
    Key(Qt::Key_9, Qt::ControlModifier);
    QApplication::processEvents();
    const Zoom zoom = box->CurrentZoom();
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << size.width();
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << size.width();
    // One side fills the view (or the zoom is at its top step).
    const bool fills =
        zoom.ScreenOf(size.width()) == View()->width() || zoom.ScreenOf(size.height()) == View()->height();
    EXPECT_TRUE(fills || zoom == Zoom(32, 1)) << size.width() << " at " << zoom.Percent() << "%";
  }
  EXPECT_EQ(box->CurrentZoom(), Zoom(32, 1));  // 10 x 5 would fit far larger
}

// At 200 % the view is the saved image scaled up by pixel replication, and a
// click, the readout and a drag all work in image pixels.
TEST_F(ZoomNavigationTest, AtAnIntegerZoomTheViewIsTheSavedImageReplicated) {
  ShowPicture(400, 300);
  Markers().AddMarker(MarkerClass::R, 100, 100);
  Markers().AddMarker(MarkerClass::G, 108, 104);
  Markers().AddMarker(MarkerClass::K, 399, 150);                       // half outside the right edge
  for (int i = 0; i < 4; ++i) Key(Qt::Key_Plus, Qt::ControlModifier);  // 400 %
  ASSERT_EQ(box->CurrentZoom(), Zoom(4, 1));
  box->horizontalScrollBar()->setValue(301);
  box->verticalScrollBar()->setValue(299);
  Bitmap saved = form->Image1Picture().Peek();
  DrawMarkers(saved, Markers().Markers());
  const QImage screen = View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int compared = 0;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x) {
      const std::int64_t ix = (x + 301) / 4, iy = (y + 299) / 4;
      if (ix >= saved.Width() || iy >= saved.Height()) continue;
      ASSERT_EQ(ColourOf(screen.pixel(x, y)), saved.PixelColour(ix, iy)) << x << "," << y;
      ++compared;
    }
  EXPECT_GT(compared, 500 * 300);

  // View point (99, 101) shows image pixel ((99 + 301) / 4, (101 + 299) / 4).
  EXPECT_EQ(PixelAt(QPoint(99, 101)), QStringLiteral("100,100"));
  Markers().ClearMarkers();
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(99, 101));
  ASSERT_EQ(Markers().Count(), 1);
  EXPECT_EQ(CentreX(Markers().At(1)), 100);
  EXPECT_EQ(CentreY(Markers().At(1)), 100);
  // Grabbed 2 image pixels left of its centre and moved 40 screen pixels.
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(91, 101));
  QTest::mouseMove(View(), QPoint(131, 101));
  QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(131, 101));
  EXPECT_EQ(CentreX(Markers().At(1)), 110);
  EXPECT_EQ(CentreY(Markers().At(1)), 100);
}

TEST_F(ZoomNavigationTest, ControlWheelZoomsAboutThePointer) {
  ShowPicture(800, 600);
  const QPoint at(200, 150);
  const QString pixel = PixelAt(at);
  EXPECT_EQ(pixel, QStringLiteral("200,150"));
  for (const Zoom& expected : {Zoom(3, 2), Zoom(2, 1), Zoom(3, 1), Zoom(4, 1), Zoom(6, 1)}) {
    Wheel(at, 120, Qt::ControlModifier);
    EXPECT_EQ(box->CurrentZoom(), expected);
    EXPECT_EQ(PixelAt(at), pixel) << expected.Percent() << "%";
  }
  for (int i = 0; i < 5; ++i) Wheel(at, -120, Qt::ControlModifier);
  EXPECT_TRUE(box->CurrentZoom().IsActualSize());
  EXPECT_EQ(PixelAt(at), pixel);
  EXPECT_EQ(box->ImageOrigin(), QPoint(0, 0));
  // Without the focus the view does not zoom.
  form->SizeSpinEdit->Editor()->setFocus();
  Wheel(at, 120, Qt::ControlModifier);
  EXPECT_TRUE(box->CurrentZoom().IsActualSize());
}

TEST_F(ZoomNavigationTest, ShiftWheelAndKeysScrollTheFocusedView) {
  ShowPicture(3000, 3000);
  QScrollBar* across = box->horizontalScrollBar();
  QScrollBar* down = box->verticalScrollBar();
  Wheel(QPoint(5, 5), -120, Qt::ShiftModifier);
  EXPECT_EQ(across->value(), 10);
  EXPECT_EQ(down->value(), 0);
  Wheel(QPoint(5, 5), 120, Qt::ShiftModifier);
  EXPECT_EQ(across->value(), 0);

  // Line and page steps glide like the scroll bars' own steps; each ends
  // where the step leads.
  const auto settlesAt = [](QScrollBar* bar, int value) {
    return QTest::qWaitFor([&] { return bar->value() == value; }, 2000);
  };
  const int line = down->singleStep(), page = down->pageStep();
  EXPECT_GT(line, 1);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_TRUE(settlesAt(down, 2 * line)) << down->value();
  Key(Qt::Key_Up);
  EXPECT_TRUE(settlesAt(down, line)) << down->value();
  Key(Qt::Key_Right);
  EXPECT_TRUE(settlesAt(across, across->singleStep())) << across->value();
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  EXPECT_TRUE(settlesAt(across, 0)) << across->value();
  Key(Qt::Key_PageDown);
  EXPECT_TRUE(settlesAt(down, line + page)) << down->value();
  Key(Qt::Key_PageUp);
  EXPECT_TRUE(settlesAt(down, line)) << down->value();
  Key(Qt::Key_End);
  EXPECT_EQ(down->value(), down->maximum());
  Key(Qt::Key_Home);
  EXPECT_EQ(down->value(), 0);
  // In the size field the keys step the size, not the view.
  form->SizeSpinEdit->Editor()->setFocus();
  Key(Qt::Key_Up);
  EXPECT_EQ(down->value(), 0);
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("21"));
  Wheel(QPoint(5, 5), -120, Qt::ShiftModifier);
  EXPECT_EQ(across->value(), 0);
}

TEST_F(ZoomNavigationTest, SpaceWithALeftDragPansWithoutPlacingAMarker) {
  ShowPicture(2000, 2000);
  box->setFocus();
  QTest::keyPress(box, Qt::Key_Space);
  QTest::mouseMove(View(), QPoint(300, 200));
  EXPECT_EQ(View()->cursor().shape(), Qt::OpenHandCursor);
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(300, 200));
  EXPECT_EQ(View()->cursor().shape(), Qt::ClosedHandCursor);
  QTest::mouseMove(View(), QPoint(250, 120));
  QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(250, 120));
  QTest::keyRelease(box, Qt::Key_Space);
  EXPECT_EQ(box->ImageOrigin(), QPoint(-50, -80));
  EXPECT_EQ(Markers().Count(), 0);
  // With Space up a click places a marker again.
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(Markers().Count(), 1);
  EXPECT_EQ(CentreX(Markers().At(1)), 60);
  EXPECT_EQ(CentreY(Markers().At(1)), 90);
}

TEST_F(ZoomNavigationTest, KeysOneToFourPickTheClassExceptInTheSizeField) {
  const MarkerClass classes[] = {MarkerClass::G, MarkerClass::B, MarkerClass::K, MarkerClass::R};
  const Qt::Key keys[] = {Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_1};
  for (int i = 0; i < 4; ++i) {
    Key(keys[i]);
    EXPECT_EQ(CurrentClass(), classes[i]);
    EXPECT_TRUE(form->ClassButton(classes[i])->isChecked());
  }
  // From a counter field, which can hold the focus, as well.
  form->CounterK->setFocus();
  Key(Qt::Key_3);
  EXPECT_EQ(CurrentClass(), MarkerClass::B);
  EXPECT_EQ(form->CounterK->text(), QStringLiteral("0"));
  // In the size field digits are typed.
  form->SizeSpinEdit->Editor()->setFocus();
  form->SizeSpinEdit->Editor()->selectAll();
  Key(Qt::Key_4);
  EXPECT_EQ(CurrentClass(), MarkerClass::B);
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("4"));
  // The next click places the chosen class.
  ShowPicture(300, 200);
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(50, 50));
  ASSERT_EQ(Markers().Count(), 1);
  EXPECT_EQ(Markers().At(1).FillColour, ClassColour(MarkerClass::B));
}

TEST_F(ZoomNavigationTest, ThePointerIsACrosshairInTheClassColourOverThePicture) {
  ShowPicture(300, 200);
  // The crosshair's arm left of its hot spot is drawn in the class colour.
  const auto armColour = [this] {
    const QCursor cursor = View()->cursor();
    const QImage image = cursor.pixmap().toImage();
    return ColourOf(image.pixel(cursor.hotSpot().x() - 5, cursor.hotSpot().y()));
  };
  QTest::mouseMove(View(), QPoint(100, 100));
  EXPECT_EQ(View()->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(armColour(), ClassColour(MarkerClass::R));
  Key(Qt::Key_2);
  EXPECT_EQ(armColour(), ClassColour(MarkerClass::G));
  QTest::mouseClick(form->SpeedButtonB, Qt::LeftButton);
  EXPECT_EQ(armColour(), ClassColour(MarkerClass::B));
  // Off the picture, the ordinary arrow.
  QTest::mouseMove(View(), QPoint(400, 300));
  EXPECT_EQ(View()->cursor().shape(), Qt::ArrowCursor);
  // Zoomed in, the picture reaches further.
  Key(Qt::Key_Plus, Qt::ControlModifier);
  Key(Qt::Key_Plus, Qt::ControlModifier);
  QTest::mouseMove(View(), QPoint(401, 301));
  EXPECT_EQ(View()->cursor().shape(), Qt::BitmapCursor);
}

// Markers placed by clicks at 300 % on the screen pixels that show the same
// image pixels give the same marker file, saved image and marker bitmap as
// clicks at 100 %.
TEST_F(ZoomNavigationTest, FilesAreTheSameWhateverTheZoomOfTheClicks) {
  ShowPicture(200, 150);
  // (A null point would make QTest click the widget's centre.)
  const QPoint points[] = {{10, 20}, {150, 100}, {199, 120}, {1, 0}};
  const auto placeAndSave = [&](int scale, const QString& tag) {
    Markers().ClearMarkers();
    for (const QPoint& p : points)
      QTest::mouseClick(View(), Qt::LeftButton, {}, p * scale + QPoint(scale / 2, scale / 2));
    form->Doc().ExportMarkers(dir.filePath(tag + QStringLiteral(".txt")).toStdString());
    form->Doc().SaveImage(dir.filePath(tag + QStringLiteral(".bmp")).toStdString());
    form->Doc().SaveMarkerBitmap(dir.filePath(tag + QStringLiteral("-markers.bmp")).toStdString());
  };
  placeAndSave(1, QStringLiteral("actual"));
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Plus, Qt::ControlModifier);
  ASSERT_EQ(box->CurrentZoom(), Zoom(3, 1));
  box->horizontalScrollBar()->setValue(0);
  box->verticalScrollBar()->setValue(0);
  placeAndSave(3, QStringLiteral("zoomed"));
  ASSERT_EQ(Markers().Count(), 4);
  for (const char* suffix : {".txt", ".bmp", "-markers.bmp"}) {
    QFile actual(dir.filePath(QStringLiteral("actual") + QLatin1String(suffix)));
    QFile zoomed(dir.filePath(QStringLiteral("zoomed") + QLatin1String(suffix)));
    ASSERT_TRUE(actual.open(QIODevice::ReadOnly) && zoomed.open(QIODevice::ReadOnly)) << suffix;
    const QByteArray bytes = actual.readAll();
    EXPECT_GT(bytes.size(), 20) << suffix;
    EXPECT_TRUE(bytes == zoomed.readAll()) << suffix;
  }
}

TEST_F(ZoomNavigationTest, EveryOpenImageStartsAtActualSize) {
  Picture picture;
  picture.Assign(test::PatternPicture(60, 40));
  const QString file = dir.filePath(QStringLiteral("p.bmp"));
  SaveImageFile(file.toStdString(), picture, {});
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(Panel(0), QStringLiteral("Zoom 300%"));
  dialogs.Accept(file);
  form->FileOpen1Execute();
  EXPECT_TRUE(box->CurrentZoom().IsActualSize());
  EXPECT_EQ(Panel(0), QString());
  EXPECT_EQ(box->ImageOrigin(), QPoint(0, 0));
  // A cancelled open leaves the zoom as it is.
  Key(Qt::Key_Minus, Qt::ControlModifier);
  dialogs.Cancel();
  form->FileOpen1Execute();
  EXPECT_EQ(box->CurrentZoom(), Zoom(2, 3));
}

// Undo and redo find the change in what the screen shows at every zoom: a
// change in view leaves the view where it is and is ringed around its own
// screen pixels; one out of view is scrolled to, and the readout of a pointer
// resting over the view follows the scroll.
TEST_F(ZoomNavigationTest, UndoAndRedoRevealTheChangeAtEveryZoom) {
  ShowPicture(300, 16000);
  box->setFocus();
  constexpr std::int32_t kX = 150, kY = 11000;
  struct Case {
    Zoom zoom;
    std::int32_t size;  // a marker a few screen pixels across, and all of it in view
  };
  const Case cases[] = {{Zoom(1, 8), 40}, {Zoom(1, 4), 20}, {Zoom(1, 1), 20}, {Zoom(4, 1), 20}, {Zoom(32, 1), 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom.Percent());
    // The ring of the step before goes first, or it would hide this one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->Outlined().empty(); }, 2000));
    box->SetZoom(c.zoom);
    form->Doc().ResizeMarkers(c.size);
    QApplication::processEvents();  // the scroll bars the zoom needs take their room
    // The marker's place in the middle of the view, as far as the range goes.
    box->horizontalScrollBar()->setValue(static_cast<int>(c.zoom.ScreenOf(kX)) - View()->width() / 2);
    box->verticalScrollBar()->setValue(static_cast<int>(c.zoom.ScreenOf(kY)) - View()->height() / 2);
    const QImage before = Grab();
    form->Doc().AddMarker(MarkerClass::R, kX, kY);
    const QImage placed = Grab();
    const QPoint origin = box->ImageOrigin();
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Markers().Count(), 0);
    EXPECT_EQ(box->ImageOrigin(), origin);
    const QImage ringed = Grab();
    const QRect marker = Differing(before, placed);
    const QRect ring = Differing(before, ringed);
    ASSERT_FALSE(marker.isEmpty());
    ASSERT_FALSE(ring.isEmpty());
    // Around the marker's pixels, leaving them to be seen, and close to them:
    // a few pixels off its square, whose first image pixel is not painted.
    const int close = 8 + static_cast<int>(c.zoom.ScreenOf(1));
    EXPECT_TRUE(ring.adjusted(1, 1, -1, -1).contains(marker));
    EXPECT_TRUE(marker.adjusted(-close, -close, close, close).contains(ring));
    EXPECT_TRUE(Differing(before.copy(marker), ringed.copy(marker)).isEmpty());

    // Out of view: the redo scrolls to the marker. The pointer rests in the
    // middle row, over the marker's column.
    box->verticalScrollBar()->setValue(0);
    const QPoint rest(static_cast<int>(c.zoom.ScreenOf(kX)) - box->horizontalScrollBar()->value(),
                      View()->height() / 2);
    RestPointer(rest);
    const QString resting = Panel(4);
    Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(Markers().Count(), 1);
    const QString readout = Panel(4);
    EXPECT_NE(readout, resting);
    const QStringList at = readout.split(QLatin1Char(','));
    ASSERT_EQ(at.size(), 2);
    // The pixel under the pointer is the marker's centre, within a screen pixel.
    const std::int64_t slack = c.zoom.Denominator();
    EXPECT_LE(std::abs(at[0].toLongLong() - kX), slack);
    EXPECT_LE(std::abs(at[1].toLongLong() - kY), slack);
    EXPECT_EQ(PixelAt(rest), readout);
    Key(Qt::Key_Z, Qt::ControlModifier);
  }
}

// The readout shows the pixel under a pointer that stays still while the view
// zooms or scrolls beneath it, not the one it showed before.
TEST_F(ZoomNavigationTest, TheReadoutFollowsTheViewUnderAStillPointer) {
  ShowPicture(3000, 3000);
  box->setFocus();
  const QPoint at(200, 150);
  RestPointer(at);
  ASSERT_EQ(Panel(4), QStringLiteral("200,150"));
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const Step steps[] = {
      // From the top-left corner the range keeps the view from zooming about the pointer.
      {"Control + wheel", [&] { Wheel(at, -120, Qt::ControlModifier); }},
      {"Control + plus, about the middle", [&] { Key(Qt::Key_Plus, Qt::ControlModifier); }},
      {"wheel", [&] { Wheel(at, -120, Qt::NoModifier); }},
      {"Shift + wheel", [&] { Wheel(at, -120, Qt::ShiftModifier); }},
      {"End", [&] { Key(Qt::Key_End); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const QString before = Panel(4);
    step.change();
    const QString after = Panel(4);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, PixelAt(at));
  }
}

}  // namespace
}  // namespace punctara
