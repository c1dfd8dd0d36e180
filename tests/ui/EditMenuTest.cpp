// Widget tests of undo, redo and the markers kept for recovery, worked as the
// user works them: clicks on the picture, the Edit menu's shortcuts, Clear
// all, the size field, Open image, imports, Exit, Restore markers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "PanelStatusBar.h"
#include "QtApp.h"
#include "RecoverySchedule.h"
#include "ScrollBox.h"
#include "SpinEdit.h"
#include "UiTestDoubles.h"
#include "Unit1.h"
#include "image/BmpWriter.h"
#include "recovery/RecoveryStore.h"
#include "support/FormDocument.h"

namespace punctara {
namespace {

// Drives a real TForm1 with simulated clicks, keys and menu actions, and reads the outcome back
// from the document, the captions and an exported file. Open points the recovery store at a folder
// in the test's temporary directory before it builds the window, and doubles stand in for the
// dialogs and message boxes. A test plays a restart by destroying the form and calling Open again:
// the folder is the same unless a path is given, so the new window finds what the old one kept.
class EditMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQApp();
    // Read before Open overwrites it: the variable belongs to the whole process, and later tests
    // would otherwise inherit this test's folder.
    sharedState = qgetenv("XDG_STATE_HOME");
    Open();
  }
  void TearDown() override {
    // Destroyed before the variable is put back, so that whatever the window still does on closing
    // happens under this test's folder.
    form.reset();
    qputenv("XDG_STATE_HOME", sharedState);
  }

  // Each test keeps its markers for recovery in a store of its own.
  void Open(const QString& state = {}) {
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.isEmpty() ? dir.filePath(QStringLiteral("state")) : state));
    // The new window is built before the assignment destroys an old one, so a test that reopens
    // resets the form first; otherwise two windows would exist at once.
    form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    form->show();
    form->activateWindow();
    // Key sends to the focus widget, which is null while no window of the application is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  // Positions are the viewport's. They match the exported picture coordinates in the tests that
  // click before any scrolling.
  void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(form->ScrollBox1->viewport(), button, {}, QPoint(x, y));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QString WriteImage(const char* name, int width, int height) {
    const QString path = Path(name);
    WriteBmpFile(QFile::encodeName(path).toStdString(), Bitmap(width, height, 24));
    return path;
  }
  // Writes the markers through the export action and returns the file's bytes, so one comparison
  // covers class, position, order and line ends. A file that cannot be opened gives a text that
  // equals no expected export, so the check fails.
  QByteArray Export() {
    dialogs.Accept(Path("export.txt"));
    form->FileSaveTextFile->trigger();
    QFile file(Path("export.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
  }
  std::pair<QString, QString> Captions() { return {form->EditUndoItem->text(), form->EditRedoItem->text()}; }

  QTemporaryDir dir;
  QByteArray sharedState;
  test::ScriptedDialogs dialogs;
  test::RecordingMessages messages;
  // Last member, so it is destroyed before the doubles handed to it even without the reset in
  // TearDown.
  std::unique_ptr<TForm1> form;
};

TEST_F(EditMenuTest, TheEditMenuStandsBetweenFileAndHelpAndNamesItsSteps) {
  const QList<QAction*> bar = form->MainMenu1->actions();
  ASSERT_EQ(bar.size(), 5);
  EXPECT_EQ(bar[0], form->File1->menuAction());
  EXPECT_EQ(bar[1], form->Edit1->menuAction());
  EXPECT_EQ(bar[2], form->View1->menuAction());
  EXPECT_EQ(bar[3], form->Go1->menuAction());
  EXPECT_EQ(bar[4], form->Help1->menuAction());
  EXPECT_EQ(form->Edit1->title(), QStringLiteral("&Edit"));
  ASSERT_EQ(form->Edit1->actions().size(), 6);
  EXPECT_TRUE(form->Edit1->actions()[2]->isSeparator());
  EXPECT_EQ(form->EditRestoreItem->text(), QStringLiteral("Restore &markers..."));
  EXPECT_TRUE(form->Edit1->actions()[4]->isSeparator());
  EXPECT_EQ(form->Edit1->actions()[5], form->EditClassNamesItem);
  EXPECT_EQ(form->EditClassNamesItem->text(), QStringLiteral("Class &names..."));
  EXPECT_EQ(form->EditUndoItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
  EXPECT_EQ(form->EditRedoItem->shortcuts(), QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                                                  QKeySequence(QStringLiteral("Ctrl+Y"))}));

  EXPECT_EQ(Captions(), std::make_pair(QStringLiteral("&Undo"), QStringLiteral("&Redo")));
  EXPECT_FALSE(form->EditUndoItem->isEnabled());
  EXPECT_FALSE(form->EditRedoItem->isEnabled());
  Click(100, 100);
  EXPECT_EQ(Captions().first, QStringLiteral("&Undo Place marker"));
  EXPECT_TRUE(form->EditUndoItem->isEnabled());
  Key(Qt::Key_Z);
  EXPECT_EQ(Captions(), std::make_pair(QStringLiteral("&Undo"), QStringLiteral("&Redo Place marker")));
  EXPECT_FALSE(form->EditUndoItem->isEnabled());
  EXPECT_TRUE(form->EditRedoItem->isEnabled());

  // Hints in the style of the File menu's.
  emit form->Edit1->aboutToShow();
  EXPECT_EQ(form->StatusBar->PanelText(0), QStringLiteral("Edit related commands"));
  emit form->Edit1->hovered(form->EditUndoItem);
  EXPECT_EQ(form->StatusBar->PanelText(0), QStringLiteral("Undo the last change of the markers"));
  emit form->Edit1->aboutToHide();
  EXPECT_EQ(form->StatusBar->PanelText(0), QString());
}

TEST_F(EditMenuTest, ThreeClicksThenTwoUndosLeaveOneMarkerAndRedoBringsTheSecondBack) {
  Click(10, 20);
  Click(30, 40);
  Click(50, 60);
  Key(Qt::Key_Z);
  Key(Qt::Key_Z);
  // Undo works from the newest step back: 50 60 goes, then 30 40, and 10 20 is left.
  ASSERT_EQ(Markers().Count(), 1);
  EXPECT_EQ(form->CounterR->text(), QStringLiteral("1"));
  EXPECT_EQ(Export(), QByteArray("; Color   X   Y\r\nR 10 20\r\n"));
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Export(), QByteArray("; Color   X   Y\r\nR 10 20\r\nR 30 40\r\n"));
  Key(Qt::Key_Y);
  EXPECT_EQ(Markers().Count(), 3);
  // A new change drops what could be redone.
  Key(Qt::Key_Z);
  Click(5, 5, Qt::RightButton);  // on the picture: removes the last marker
  // Undo left two of the three markers and the right click left one. The step that would put 50 60
  // back is dropped, and the next Undo returns to two.
  EXPECT_EQ(Captions(), std::make_pair(QStringLiteral("&Undo Remove marker"), QStringLiteral("&Redo")));
  Key(Qt::Key_Z);
  EXPECT_EQ(Markers().Count(), 2);
}

TEST_F(EditMenuTest, ClearAllAndADragAreOneStepEach) {
  Click(100, 100);
  QWidget* view = form->ScrollBox1->viewport();
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
  // Ten moves, from 110 to 200. Were each of them recorded as a step, the undos counted below
  // would not come out.
  for (int x = 110; x <= 200; x += 10) QTest::mouseMove(view, QPoint(x, 100));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, 100));
  ASSERT_EQ(CentreX(Markers().At(1)), 200);
  // At 300, 330 and so on up to 420: 30 apart against a default width of 20, so no click lands on
  // an earlier marker and takes hold of it.
  for (int i = 0; i < 5; ++i) Click(300 + 30 * i, 50);
  form->ClearButton->click();
  EXPECT_EQ(Markers().Count(), 0);
  EXPECT_EQ(Captions().first, QStringLiteral("&Undo Clear all"));
  Key(Qt::Key_Z);
  EXPECT_EQ(Markers().Count(), 6);
  EXPECT_EQ(form->CounterR->text(), QStringLiteral("6"));
  // Eight steps were made: a placing, a drag, five placings and the clear. With the clear undone,
  // five more undos remove the five markers and reach the drag.
  for (int i = 0; i < 5; ++i) Key(Qt::Key_Z);
  EXPECT_EQ(Captions().first, QStringLiteral("&Undo Drag marker"));
  Key(Qt::Key_Z);
  EXPECT_EQ(CentreX(Markers().At(1)), 100);
}

TEST_F(EditMenuTest, UndoingASizeChangeSetsTheFieldBackWithoutANewStep) {
  Click(100, 100);
  QLineEdit* editor = form->SizeSpinEdit->Editor();
  editor->setFocus();
  editor->selectAll();
  // The keys arrive singly, so the field passes through 5 on its way to 50; one Undo must still
  // lead straight back to 20.
  QTest::keyClicks(editor, QStringLiteral("50"));
  ASSERT_EQ(Markers().At(1).Width, 50);
  EXPECT_EQ(Captions().first, QStringLiteral("&Undo Change marker size"));
  Key(Qt::Key_Z);  // in the size field: the window's Undo, not the field's
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("20"));
  EXPECT_EQ(Markers().At(1).Width, 20);
  EXPECT_EQ(CentreX(Markers().At(1)), 100);
  // Setting the field back also changes its text. Had that counted as an edit by the user, Undo
  // would name a size change again and the redo would be lost.
  EXPECT_EQ(Captions(),
            std::make_pair(QStringLiteral("&Undo Place marker"), QStringLiteral("&Redo Change marker size")));
  Key(Qt::Key_Y);
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("50"));
  Click(200, 200);  // placed at the size the field shows
  EXPECT_EQ(Markers().At(2).Width, 50);
}

TEST_F(EditMenuTest, UndoOfOpenImageBringsTheMarkersOntoTheNewPictureLimitedToIt) {
  Click(300, 200);
  Click(20, 10);
  dialogs.Accept(WriteImage("small.bmp", 100, 80));
  form->FileOpenItem->trigger();
  EXPECT_EQ(Markers().Count(), 0);
  EXPECT_EQ(Captions().first, QStringLiteral("&Undo Open image"));
  Key(Qt::Key_Z);
  // Each coordinate is limited on its own: 300 becomes 100 and 200 becomes 80, while 20 10 fits
  // and stays. The limit is the width and height themselves, not one less.
  EXPECT_EQ(Export(), QByteArray("; Color   X   Y\r\nR 100 80\r\nR 20 10\r\n"));
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, 100);  // the picture stays
}

TEST_F(EditMenuTest, AnImportThatStopsOnABadLineIsOneStep) {
  Click(10, 10);
  QFile file(Path("bad.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The last line fails on its second number. The two lines before it are already imported and
  // stay, so one placed marker becomes three.
  file.write("; Color   X   Y\r\nG 1 2\r\nB 3 4\r\nK 5 x\r\n");
  file.close();
  dialogs.Accept(Path("bad.txt"));
  form->FileOpenTextFile->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].Text, QStringLiteral("Invalid numeric input."));
  EXPECT_EQ(Markers().Count(), 3);
  EXPECT_EQ(Captions().first, QStringLiteral("&Undo Import markers"));
  Key(Qt::Key_Z);
  EXPECT_EQ(Markers().Count(), 1);
  EXPECT_EQ(form->CounterG->text(), QStringLiteral("0"));
}

TEST_F(EditMenuTest, AnUndoOffScreenScrollsToTheMarkerAndOutlinesItForAMoment) {
  dialogs.Accept(WriteImage("tall.bmp", 600, 3000));
  form->FileOpenItem->trigger();
  Click(300, 100);
  form->ScrollBox1->verticalScrollBar()->setValue(2000);
  QApplication::processEvents();
  Click(300, 200, Qt::RightButton);  // removes the last marker, far above the view
  ASSERT_EQ(Markers().Count(), 0);
  Key(Qt::Key_Z);
  ASSERT_EQ(Markers().Count(), 1);
  // The marker's row must lie from Top up to, but not including, Top plus Height. The exact scroll
  // position is left open.
  const ImageRect visible = form->ScrollBox1->VisibleImageRect();
  EXPECT_LE(visible.Top, 100);
  EXPECT_GT(visible.Top + visible.Height, 100);
  ASSERT_EQ(form->ScrollBox1->Outlined().size(), 1u);
  EXPECT_EQ(CentreY(form->ScrollBox1->Outlined()[0]), 100);

  // The outline is on the screen only: an exported or saved file never has it.
  EXPECT_EQ(Export(), QByteArray("; Color   X   Y\r\nR 300 100\r\n"));
  QTest::qWait(ScrollBox::kOutlineMs + 200);
  EXPECT_TRUE(form->ScrollBox1->Outlined().empty());
}

TEST_F(EditMenuTest, ExitKeepsTheMarkersAndRestoreBringsThemBackAsOneStep) {
  Click(10, 20);
  Click(30, 40);
  QTest::mouseClick(form->SpeedButtonK, Qt::LeftButton);
  Click(50, 60);
  form->FileExitItem->trigger();  // no question, no box
  EXPECT_TRUE(messages.shown.empty());
  form.reset();

  Open();
  EXPECT_EQ(Markers().Count(), 0);
  Click(7, 7);  // the markers present when restoring are kept as a set first
  std::vector<KeptSet> offered;
  // Counts per class: two R in the first place, one K in the last. The chooser holds this by
  // reference, so assigning new counts later makes the same chooser pick another set.
  std::array<std::uint16_t, 4> wanted{2, 0, 0, 1};
  form->SetKeptSetChooser([&](const std::vector<KeptSet>& sets) -> std::optional<std::size_t> {
    offered = sets;
    for (std::size_t i = 0; i < sets.size(); ++i)
      if (sets[i].Counts == wanted) return i;
    return std::nullopt;
  });
  form->EditRestoreItem->trigger();
  // The list is drawn up without the marker at 7 7, which turns up in it at the second restore.
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(Export(), QByteArray("; Color   X   Y\r\nR 10 20\r\nR 30 40\r\nK 50 60\r\n"));
  EXPECT_EQ(Captions().first, QStringLiteral("&Undo Restore markers"));

  wanted = {1, 0, 0, 0};  // the one marker placed before the restore
  form->EditRestoreItem->trigger();
  // At least two: the set of the window that exited and the one with 7 7. The loop then checks
  // that newer sets come first, equal times allowed.
  ASSERT_GE(offered.size(), 2u);
  for (std::size_t i = 1; i < offered.size(); ++i) EXPECT_GE(offered[i - 1].Time, offered[i].Time);
  EXPECT_EQ(Export(), QByteArray("; Color   X   Y\r\nR 7 7\r\n"));
  // The first Undo takes back the second restore and brings the three markers; the second takes
  // back the first restore. The text is the same as before, but now it is the marker placed by
  // hand.
  Key(Qt::Key_Z);
  Key(Qt::Key_Z);
  EXPECT_EQ(Export(), QByteArray("; Color   X   Y\r\nR 7 7\r\n"));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EditMenuTest, AStoreThatCannotBeWrittenIsShownInTheStatusBarUntilAWriteSucceeds) {
  form.reset();
  QFile blocker(Path("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Open(Path("blocker"));  // a file where the store's folder should be
  // Opening the window alone reports nothing; the indicator comes with a write that fails.
  EXPECT_FALSE(form->RecoveryIndicator->isVisible());

  Click(10, 10);
  QTRY_VERIFY(form->RecoveryIndicator->isVisible());
  EXPECT_TRUE(form->StatusBar->PanelText(0).startsWith(QStringLiteral("Markers cannot be kept for recovery")));
  // The whole reason, however long, is in the indicator's tooltip.
  EXPECT_TRUE(form->RecoveryIndicator->toolTip().startsWith(QStringLiteral("Markers cannot be kept for recovery")));
  EXPECT_TRUE(form->RecoveryIndicator->toolTip().contains(Path("blocker")));
  EXPECT_LT(form->StatusBar->TextRect(0).right(), form->RecoveryIndicator->geometry().left());

  // A menu's hint replaces the text; the indicator stays. The text is said once.
  emit form->Edit1->aboutToShow();
  emit form->Edit1->aboutToHide();
  EXPECT_EQ(form->StatusBar->PanelText(0), QString());
  // Further changes give the store more writes to fail on, and the pause after them leaves time
  // for that. None may put the text back.
  for (int i = 0; i < 3; ++i) {
    Click(20 + i, 20);
    form->ClearButton->click();
  }
  QTest::qWait(1500);
  EXPECT_EQ(form->StatusBar->PanelText(0), QString());
  EXPECT_TRUE(form->RecoveryIndicator->isVisible());
  EXPECT_TRUE(messages.shown.empty());
  Key(Qt::Key_Z);  // the markers in memory are all there
  // Each Clear all emptied the list, so the last one took just the marker of the third round, and
  // undoing it gives one.
  EXPECT_EQ(Markers().Count(), 1);

  // The way is free again: the next write takes the indicator away.
  ASSERT_TRUE(QFile::remove(Path("blocker")));
  Click(40, 40);
  QTRY_VERIFY(!form->RecoveryIndicator->isVisible());
  // The text has its room back.
  EXPECT_GT(form->StatusBar->TextRect(0).right(), form->RecoveryIndicator->geometry().left());
}

TEST_F(EditMenuTest, RestoreInAFreshWindowOpensTheSetsPictureAndPutsEveryMarkerBackInPlace) {
  const QString big = WriteImage("big.bmp", 1600, 1200);
  // These positions need the big picture: in the 625 by 385 of a window with nothing opened, only
  // G 10 20 would keep its place. B 1600 1200 sits on the limit itself.
  const QByteArray kept("; Color   X   Y\r\nR 1500 1100\r\nG 10 20\r\nB 1600 1200\r\nK 800 600\r\n");
  QFile text(Path("kept.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(kept);
  text.close();
  form->OpenImageFile(big);
  form->ImportMarkerFile(Path("kept.txt"));
  ASSERT_EQ(Export(), kept);
  form->FileExitItem->trigger();
  form.reset();

  // After a crash: a new window, no picture yet.
  const auto chooseBig = [&](const std::vector<KeptSet>& sets) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < sets.size(); ++i)
      if (sets[i].Image == QFile::encodeName(big).toStdString()) return i;
    return std::nullopt;
  };
  Open();
  const QString emptyTitle = form->windowTitle();
  form->SetKeptSetChooser(chooseBig);
  form->EditRestoreItem->trigger();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(form->Doc().Image1Extent().Width, 1600);
  EXPECT_EQ(form->Doc().Image1Extent().Height, 1200);
  EXPECT_TRUE(form->windowTitle().startsWith(big));
  EXPECT_EQ(Export(), kept);
  // One step: Undo takes back the restore; the picture stays, as after Open image.
  EXPECT_EQ(Captions().first, QStringLiteral("&Undo Restore markers"));
  Key(Qt::Key_Z);
  EXPECT_EQ(Markers().Count(), 0);
  EXPECT_EQ(form->Doc().Image1Extent().Width, 1600);
  form.reset();

  // The picture has gone: a message names it and nothing changes.
  ASSERT_TRUE(QFile::remove(big));
  Open();
  form->SetKeptSetChooser(chooseBig);
  // Something to lose: if the restore changed anything before finding the picture missing, this
  // marker, the title or the Undo step would show it.
  Click(5, 5);
  form->EditRestoreItem->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].Text.contains(big)) << messages.shown[0].Text.toStdString();
  EXPECT_EQ(Export(), QByteArray("; Color   X   Y\r\nR 5 5\r\n"));
  EXPECT_EQ(form->windowTitle(), emptyTitle);
  EXPECT_EQ(Captions().first, QStringLiteral("&Undo Place marker"));
}

TEST_F(EditMenuTest, MarkersAnUndoMovedOntoASmallerPictureAreNeverKeptAsItsSet) {
  const QString big = WriteImage("big.bmp", 900, 700);
  const QString small = WriteImage("small.bmp", 300, 200);
  QFile text(Path("far.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("; Color   X   Y\r\nR 800 600\r\n");
  text.close();
  form->OpenImageFile(big);
  form->ImportMarkerFile(Path("far.txt"));
  form->OpenImageFile(small);  // the set of the big picture is kept
  Key(Qt::Key_Z);              // the marker comes back, limited to the small picture
  ASSERT_EQ(Export(), QByteArray("; Color   X   Y\r\nR 300 200\r\n"));
  Click(5, 5);
  QTest::qWait(1500);
  form->ClearButton->click();  // a discard: what is present would be kept now

  std::vector<KeptSet> offered;
  form->SetKeptSetChooser([&](const std::vector<KeptSet>& sets) -> std::optional<std::size_t> {
    offered = sets;
    return std::nullopt;
  });
  form->EditRestoreItem->trigger();
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].Image, QFile::encodeName(big).toStdString());
  // The stored text still has 800 600, the position before the marker was limited to 300 200.
  EXPECT_EQ(test::ReadText(form->Recovery().Keeper().Store().PathOf(offered[0])), "; Color   X   Y\r\nR 800 600\r\n");
}

}  // namespace
}  // namespace punctara
