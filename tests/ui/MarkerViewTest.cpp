// Widget tests of the View menu's marker choices on the offscreen platform:
// the menu entries and their hints, a look kept in the settings and used by
// the screen and Save image, and hiding the markers with H or Show markers.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "PanelStatusBar.h"
#include "QtApp.h"
#include "ScrollBox.h"
#include "UiTestDoubles.h"
#include "Unit1.h"
#include "image/ImageFiles.h"
#include "image/MarkerLook.h"

namespace punctara {
namespace {

// Drives a whole TForm1 window with real clicks, key events and menu actions, then checks the
// result in three places: pixels grabbed from the view, the document, and the first status panel.
// Each test opens on an all-black picture, so a marker's fill or a white ring stands out. The
// chosen look outlives a window through the stored settings, so SetUp must store the standard look
// before it opens the window under test. View pixels are found by adding ImageOrigin to picture
// coordinates.
constexpr Colour kWhite = 0xFFFFFF;

class MarkerViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQApp();
    // Must come before Open, because a window takes its look from the settings when it starts.
    StoreMarkerLookDefault();
    Open();
    // A black picture, where the standard outline cannot be seen.
    Picture black;
    black.Assign(Bitmap::Filled(120, 90, 24, 0x000000));
    const QString path = dir.filePath(QStringLiteral("black.bmp"));
    SaveImageFile(QFile::encodeName(path).toStdString(), black, {});
    form->OpenImageFile(path);
  }
  void TearDown() override { form.reset(); }

  // make_unique builds the new window before the assignment drops an old one, so a test that
  // reopens resets `form` first. A failed ASSERT here leaves only this function, not its caller.
  void Open() {
    form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  // Every test starts from the standard look, whatever an earlier one chose.
  static void StoreMarkerLookDefault() {
    // The global is put back afterwards so that it cannot keep pointing at the local window, which
    // dies on return.
    TForm1* saved = Form1;
    test::ScriptedDialogs d;
    test::RecordingMessages m;
    TForm1 window(QStringLiteral("Punctara"), d, m);
    // Style and colours are separate choices, so each needs its own trigger; neither needs the
    // window to be shown.
    window.ViewStyleStandardItem->trigger();
    window.ViewColoursStandardItem->trigger();
    Form1 = saved;
  }
  QString Panel0() const { return form->StatusBar->PanelText(0); }
  // grab() renders the view on the spot, so no paint event has to be awaited. The result carries
  // alpha in its top byte, which callers mask off before comparing with a plain colour.
  QRgb ViewPixel(int x, int y) const { return form->ScrollBox1->viewport()->grab().toImage().pixel(x, y); }
  // Takes view coordinates, not picture coordinates.
  void Click(int x, int y) { QTest::mouseClick(form->ScrollBox1->viewport(), Qt::LeftButton, {}, QPoint(x, y)); }

  QTemporaryDir dir;
  test::ScriptedDialogs dialogs;
  test::RecordingMessages messages;
  // Declared last, so it would also be destroyed before the dialogs and messages handed to its
  // constructor.
  std::unique_ptr<TForm1> form;
};

TEST_F(MarkerViewTest, ViewMenuHoldsTheMarkerChoicesThenAdjustDisplayWithTheirHints) {
  const QList<QAction*> actions = form->View1->actions();
  ASSERT_EQ(actions.size(), 11);
  EXPECT_EQ(actions[3], form->ViewFitItem);
  EXPECT_TRUE(actions[4]->isSeparator());
  EXPECT_EQ(actions[5]->menu(), form->ViewMarkerStyle1);
  EXPECT_EQ(actions[6]->menu(), form->ViewClassColours1);
  EXPECT_EQ(actions[7], form->ViewShowMarkersItem);
  EXPECT_TRUE(actions[8]->isSeparator());
  EXPECT_EQ(actions[9], form->ViewAdjustDisplayItem);
  EXPECT_EQ(form->ViewAdjustDisplayItem->text(), QStringLiteral("Adjust &display..."));
  // The counts panel's entry closes the menu.
  EXPECT_EQ(actions[10], form->ViewCountsPanelItem);
  EXPECT_EQ(form->ViewShowMarkersItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
  EXPECT_TRUE(form->ViewShowMarkersItem->isCheckable());
  EXPECT_TRUE(form->ViewShowMarkersItem->isChecked());
  EXPECT_TRUE(form->ViewStyleStandardItem->isChecked());
  EXPECT_FALSE(form->ViewStyleContrastItem->isChecked());
  EXPECT_TRUE(form->ViewColoursStandardItem->isChecked());

  form->View1->popup(form->mapToGlobal(QPoint(40, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->View1));
  for (int i = 0; i < 4; ++i) QTest::keyClick(form->View1, Qt::Key_Down);
  const QString hints[] = {
      QStringLiteral("How markers are outlined on screen and in saved images"),
      QStringLiteral("The colours markers of each class are shown in"),
      QStringLiteral("Show or hide the markers; holding H hides them too"),
      QStringLiteral("Black point, white point, gamma and channel of the picture, on screen and saved"),
  };
  for (const QString& hint : hints) {
    QTest::keyClick(form->View1, Qt::Key_Down);
    EXPECT_EQ(Panel0(), hint);
  }
  form->View1->close();
  for (QAction* item : {form->ViewStyleStandardItem, form->ViewStyleContrastItem, form->ViewColoursStandardItem,
                        form->ViewColoursSafeItem})
    EXPECT_TRUE(item->data().toString().contains(QLatin1Char('|'))) << item->text().toStdString();
}

TEST_F(MarkerViewTest, ChosenLookShowsSavesAndIsKeptForTheNextRun) {
  Click(50, 40);
  ASSERT_EQ(form->Doc().Markers().Count(), 1);
  const Marker m = form->Doc().Markers().Markers()[0];
  const QPoint origin = form->ScrollBox1->ImageOrigin();
  // The square's corner pixel lies in the contrast ring, outside the standard circle.
  const int ringX = origin.x() + m.Left + m.Width / 2, ringY = origin.y() + m.Top;
  // Still the picture's black here, so the white found at this same point later can only come from
  // the contrast style.
  EXPECT_EQ(ViewPixel(ringX, ringY) & 0xFFFFFF, 0x000000u);

  form->ViewStyleContrastItem->trigger();
  form->ViewColoursSafeItem->trigger();
  EXPECT_TRUE(form->ViewStyleContrastItem->isChecked());
  EXPECT_EQ(form->Doc().Look(), (MarkerLook{MarkerStyle::Contrast, ClassColours::Safe}));
  EXPECT_EQ(ViewPixel(ringX, ringY) & 0xFFFFFF, 0xFFFFFFu);
  // QRgb keeps blue in its lowest byte and Colour keeps red there, so the channels are repacked
  // through ColourOf before comparing.
  const QRgb centre = ViewPixel(origin.x() + m.Left + m.Width / 2, origin.y() + m.Top + m.Width / 2);
  EXPECT_EQ(ColourOf(static_cast<std::uint8_t>(qRed(centre)), static_cast<std::uint8_t>(qGreen(centre)),
                     static_cast<std::uint8_t>(qBlue(centre))),
            kSafeClassColours[0]);

  const std::string saved = QFile::encodeName(dir.filePath(QStringLiteral("saved.bmp"))).toStdString();
  form->Doc().SaveImage(saved);
  Picture picture;
  OpenImageInto(picture, saved);
  // The file is read at picture coordinates, without the view's origin, and must show the same
  // ring and fill as the screen.
  EXPECT_EQ(picture.Peek().PixelColour(m.Left + m.Width / 2, m.Top), kWhite);
  EXPECT_EQ(picture.Peek().PixelColour(m.Left + m.Width / 2, m.Top + m.Width / 2), kSafeClassColours[0]);

  // The next run starts with the look chosen here.
  form.reset();
  // The old window is already gone, so the look can only have come from the stored settings.
  Open();
  EXPECT_EQ(form->Doc().Look(), (MarkerLook{MarkerStyle::Contrast, ClassColours::Safe}));
  EXPECT_TRUE(form->ViewStyleContrastItem->isChecked());
  EXPECT_TRUE(form->ViewColoursSafeItem->isChecked());
}

TEST_F(MarkerViewTest, HiddenMarkersAreNotDrawnNorTouchedByClicks) {
  Click(50, 40);
  ASSERT_EQ(form->Doc().Markers().Count(), 1);
  const Marker m = form->Doc().Markers().Markers()[0];
  const QPoint origin = form->ScrollBox1->ImageOrigin();
  const int centreX = origin.x() + m.Left + m.Width / 2, centreY = origin.y() + m.Top + m.Width / 2;
  const QRgb shown = ViewPixel(centreX, centreY);
  // Guards the checks below: if the marker's centre were black as well, finding black there would
  // not show that it is hidden.
  ASSERT_NE(shown & 0xFFFFFF, 0x000000u);

  // H held down hides them; its repeats change nothing; letting go shows them.
  QTest::keyPress(form->ScrollBox1, Qt::Key_H);
  EXPECT_FALSE(form->ScrollBox1->MarkersShown());
  EXPECT_EQ(Panel0(), QStringLiteral("Markers hidden"));
  EXPECT_EQ(ViewPixel(centreX, centreY) & 0xFFFFFF, 0x000000u);
  // With markers shown, this right click would remove the marker and the left click after it would
  // add one on bare picture.
  QTest::mouseClick(form->ScrollBox1->viewport(), Qt::RightButton, {}, QPoint(centreX, centreY));
  Click(90, 70);
  EXPECT_EQ(form->Doc().Markers().Count(), 1);
  EXPECT_TRUE(Panel0().startsWith(QStringLiteral("Markers hidden:")));
  QTest::keyRelease(form->ScrollBox1, Qt::Key_H);
  EXPECT_TRUE(form->ScrollBox1->MarkersShown());
  EXPECT_EQ(Panel0(), QString());
  // The same colour as at the start shows that the marker survived the right click in its old
  // place.
  EXPECT_EQ(ViewPixel(centreX, centreY), shown);

  // Show markers (Control with H) turns them off until it is chosen again,
  // and letting go of H does not bring them back meanwhile.
  QTest::keyClick(form->ScrollBox1, Qt::Key_H, Qt::ControlModifier);
  EXPECT_FALSE(form->ViewShowMarkersItem->isChecked());
  EXPECT_FALSE(form->ScrollBox1->MarkersShown());
  // A full press and release: the release ends only the temporary hiding, not the one set by the
  // menu item.
  QTest::keyClick(form->ScrollBox1, Qt::Key_H);
  EXPECT_FALSE(form->ScrollBox1->MarkersShown());
  Click(90, 70);
  EXPECT_EQ(form->Doc().Markers().Count(), 1);
  EXPECT_EQ(ViewPixel(centreX, centreY) & 0xFFFFFF, 0x000000u);
  form->ViewShowMarkersItem->trigger();
  EXPECT_TRUE(form->ScrollBox1->MarkersShown());
  // The same spot was refused while markers were hidden; now it takes a marker, so it was the
  // hiding that blocked the earlier clicks.
  Click(90, 70);
  EXPECT_EQ(form->Doc().Markers().Count(), 2);
}

TEST_F(MarkerViewTest, SafeColoursReachTheClassLettersAndThePointersCrosshair) {
  const auto colourOf = [](const QColor& c) {
    return ColourOf(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                    static_cast<std::uint8_t>(c.blue()));
  };
  EXPECT_EQ(colourOf(form->SpeedButtonG->palette().color(QPalette::ButtonText)), ClassColour(MarkerClass::G));
  form->ViewColoursSafeItem->trigger();
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    SCOPED_TRACE(ClassLetter(cls));
    EXPECT_EQ(colourOf(form->ClassButton(cls)->palette().color(QPalette::ButtonText)), kSafeClassColours[i]);
    EXPECT_EQ(colourOf(form->CounterLabel(cls)->palette().color(QPalette::WindowText)), kSafeClassColours[i]);
  }
  // The crosshair over the picture: its left arm, at the middle row, is drawn
  // in the class's colour inside a light rim.
  form->SpeedButtonG->click();
  QTest::mouseMove(form->ScrollBox1->viewport(), QPoint(40, 30));
  const QImage crosshair = form->ScrollBox1->viewport()->cursor().pixmap().toImage();
  ASSERT_FALSE(crosshair.isNull());
  EXPECT_EQ(colourOf(crosshair.pixelColor(3, 8)), kSafeClassColours[1]);
  // The next run starts with the same colours on the buttons.
  form.reset();
  Open();
  EXPECT_EQ(colourOf(form->SpeedButtonR->palette().color(QPalette::ButtonText)), kSafeClassColours[0]);
}

TEST_F(MarkerViewTest, HiddenMarkersShowNoUndoOutline) {
  Click(50, 40);
  QTest::mouseClick(form->ScrollBox1->viewport(), Qt::RightButton, {}, QPoint(50, 40));
  ASSERT_EQ(form->Doc().Markers().Count(), 0);
  const auto undo = [&] { QTest::keyClick(form->ScrollBox1, Qt::Key_Z, Qt::ControlModifier); };
  const auto redo = [&] { QTest::keyClick(form->ScrollBox1, Qt::Key_Y, Qt::ControlModifier); };
  undo();
  ASSERT_EQ(form->Doc().Markers().Count(), 1);
  ASSERT_FALSE(form->ScrollBox1->Outlined().empty());
  // Hiding takes the outline away, and it does not come back with the markers.
  QTest::keyPress(form->ScrollBox1, Qt::Key_H);
  EXPECT_TRUE(form->ScrollBox1->Outlined().empty());
  QTest::keyRelease(form->ScrollBox1, Qt::Key_H);
  EXPECT_TRUE(form->ScrollBox1->Outlined().empty());
  // An undo or redo while they are hidden outlines nothing.
  form->ViewShowMarkersItem->trigger();
  ASSERT_FALSE(form->ScrollBox1->MarkersShown());
  redo();
  EXPECT_EQ(form->Doc().Markers().Count(), 0);
  undo();
  EXPECT_EQ(form->Doc().Markers().Count(), 1);
  EXPECT_TRUE(form->ScrollBox1->Outlined().empty());
  // The picture stays bare where the outline would be drawn.
  const Marker m = form->Doc().Markers().Markers()[0];
  const QPoint origin = form->ScrollBox1->ImageOrigin();
  EXPECT_EQ(ViewPixel(origin.x() + m.Left - 3, origin.y() + m.Top + m.Height / 2) & 0xFFFFFF, 0x000000u);
}

}  // namespace
}  // namespace punctara
