// Widget tests of the main window on the offscreen platform: its start state
// and layout, the class buttons, the size field, the menu's hints and
// shortcuts, and the file commands with scripted dialogs.
#include "Unit1.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "ABOUT.h"
#include "FileKinds.h"
#include "PanelStatusBar.h"
#include "QtApp.h"
#include "ScrollBox.h"
#include "SpinEdit.h"
#include "UiTestDoubles.h"
#include "common/Error.h"
#include "image/ImageFiles.h"
#include "support/BmpBuilder.h"
#include "support/FormDocument.h"
#include "support/JpegFixture.h"

namespace punctara {
namespace {

// A 24-bit bottom-up BMP of one colour, grey 0x808080.
void WriteBmp(const QString& path, int width, int height) {
  // BMP rows are padded to a multiple of four bytes, so the pixel block is sized by the stride and
  // not by width * 3: a width of 10 gives rows of 32 bytes, a width of 40 gives 120 with no
  // padding. Since every byte is 0x80, neither row order nor channel order affects what a test
  // reads back.
  const std::size_t stride = Bitmap::StrideFor(width, 24);
  test::WriteBytes(QFile::encodeName(path).toStdString(),
                   test::BmpBuilder()
                       .Info(width, height, 24)
                       .Pixels(test::Bytes(stride * static_cast<std::size_t>(height), 0x80))
                       .Build());
}

// Gives each test its own window, temporary folder, dialog script and message record. A test
// queues answers in `dialogs`, triggers a command, then reads `dialogs.shown` and
// `messages.shown`. Nothing here answers a real dialog, so a command run with an empty queue
// behaves as if the user had cancelled.
class TForm1Test : public ::testing::Test {
 protected:
  // The application object has to exist before the form, as Qt allows no widget without one.
  void SetUp() override {
    test::EnsureQApp();
    form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    form->show();
    form->activateWindow();
    // Focus checks depend on this: QApplication::focusWidget() names a widget only while its
    // window is active. A fatal failure in SetUp also keeps the test body from running, so no test
    // goes on with an inactive window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  // The window goes first, while the scripted dialogs, the message record and the folder it was
  // given still exist.
  void TearDown() override { form.reset(); }

  // Only builds a name inside the test's folder and creates nothing, so tests can also use it for
  // files that must be missing. The folder and its contents are removed with the fixture.
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QString Hint() const { return form->StatusBar->PanelText(0); }

  QTemporaryDir dir;
  // Declared before `form` so that both doubles also outlive it under C++'s reverse order of
  // destruction, should TearDown ever stop resetting the window itself.
  test::ScriptedDialogs dialogs;
  test::RecordingMessages messages;
  std::unique_ptr<TForm1> form;
};

TEST_F(TForm1Test, StartsEmptyWithClassRSize20AndTheFocusOnTheView) {
  // SetUp never assigns Form1, so constructing the window must have done it.
  EXPECT_EQ(Form1, form.get());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("[Empty] - Punctara"));
  for (QLineEdit* counter : {form->CounterR, form->CounterG, form->CounterB, form->CounterK})
    EXPECT_EQ(counter->text(), QStringLiteral("0"));
  EXPECT_TRUE(form->SpeedButtonR->isChecked());
  for (QToolButton* b : {form->SpeedButtonG, form->SpeedButtonB, form->SpeedButtonK}) EXPECT_FALSE(b->isChecked());
  EXPECT_EQ(CurrentClass(), MarkerClass::R);
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("20"));
  EXPECT_EQ(Hint(), QString());
  // Panel 0 takes what the four readout panels leave: 634 - 50 - 50 - 50 - 100 = 384.
  EXPECT_EQ(form->StatusBar->PanelWidth(0), 384);
  EXPECT_EQ(QApplication::focusWidget(), form->ScrollBox1);
  EXPECT_TRUE(form->Image1Picture().IsEmpty());
  // With no picture the image control keeps its laid-out 625 x 385, the area in which markers can
  // be placed and a mask is laid before any image is opened.
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, 625);
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Height, 385);
  EXPECT_EQ(Markers().Count(), 0);
}

TEST_F(TForm1Test, LaysOutEveryControlAtItsPlace) {
  // The height is the sum of the three bands checked below: 41 for the tool panel, 393 for the
  // view and 19 for the status bar make 453.
  EXPECT_EQ(form->centralWidget()->size(), QSize(634, 453));
  EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(191, 105));
  struct Case {
    const char* name;
    QWidget* widget;
    QRect geometry;
  };
  // Each geometry is relative to the widget's parent, so the tool panel's controls count from the
  // panel's corner. The bands must join without a gap: the view starts at 41, where the panel
  // ends, and 41 + 393 = 434 is where the status bar starts.
  const Case cases[] = {
      {"Panel1", form->Panel1, {0, 0, 634, 41}},
      {"CounterR", form->CounterR, {72, 8, 33, 21}},
      {"CounterG", form->CounterG, {128, 8, 33, 21}},
      {"CounterB", form->CounterB, {184, 8, 33, 21}},
      {"CounterK", form->CounterK, {240, 8, 33, 21}},
      {"label R", form->CounterLabel(MarkerClass::R), {59, 10, 10, 16}},
      {"label G", form->CounterLabel(MarkerClass::G), {115, 10, 10, 16}},
      {"label B", form->CounterLabel(MarkerClass::B), {171, 10, 10, 16}},
      {"label K", form->CounterLabel(MarkerClass::K), {228, 10, 9, 16}},
      {"SpeedButtonR", form->SpeedButtonR, {296, 8, 23, 22}},
      {"SpeedButtonG", form->SpeedButtonG, {320, 8, 23, 22}},
      {"SpeedButtonB", form->SpeedButtonB, {344, 8, 23, 22}},
      {"SpeedButtonK", form->SpeedButtonK, {368, 8, 23, 22}},
      {"ClearButton", form->ClearButton, {408, 8, 81, 25}},
      {"SizeSpinEdit", form->SizeSpinEdit, {552, 8, 65, 26}},
      {"ScrollBox1", form->ScrollBox1, {0, 41, 634, 393}},
      {"StatusBar", form->StatusBar, {0, 434, 634, 19}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;

  // The labels start at their places and their text ends before the next control.
  EXPECT_EQ(form->Label2->pos(), QPoint(8, 16));
  // QRect::right() is the last column inside the rectangle, so even equality with the next
  // control's x would mean that the two overlap by no more than that one column.
  EXPECT_LE(form->Label2->geometry().right(), form->CounterLabel(MarkerClass::R)->x());
  // "Point size" fills its laid-out 45 pixels and ends 3 pixels before the size field.
  EXPECT_EQ(form->Label1->geometry(), QRect(504, 16, 45, 13));
  // Ties the layout to the font: the text's advance must equal the label's width. A different font
  // or size breaks this line even when every rectangle is unchanged.
  EXPECT_EQ(form->Label1->fontMetrics().horizontalAdvance(form->Label1->text()), 45);
  // The + 1 turns the inclusive right edge into the first free column: 504 + 45 = 549, and 552 -
  // 549 = 3.
  EXPECT_EQ(form->SizeSpinEdit->x() - (form->Label1->geometry().right() + 1), 3);
  EXPECT_EQ(form->CounterLabel(MarkerClass::R)->text(), QStringLiteral("R"));
  EXPECT_EQ(form->Label2->text(), QStringLiteral("Counters"));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Point size"));
  EXPECT_EQ(form->ClearButton->text(), QStringLiteral("Clear all"));
  EXPECT_FALSE(form->ClearButton->icon().isNull());

  // Each panel starts where the one before it ends: 384, 434, 484, 534, and the last one's 100
  // pixels reach the window's width of 634.
  const std::vector<QRect> panels = {
      {0, 0, 384, 19}, {384, 0, 50, 19}, {434, 0, 50, 19}, {484, 0, 50, 19}, {534, 0, 100, 19}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(form->StatusBar->PanelRect(i), panels[static_cast<std::size_t>(i)]) << i;
}

TEST_F(TForm1Test, ResizingKeepsTheReadoutPanelsAtTheRightEnd) {
  form->resize(form->width() + 100, form->height());
  // Lets the resize and the layout that follows from it take effect before the panels are
  // measured.
  QApplication::processEvents();
  // Only panel 0 absorbs the extra 100 pixels: 384 + 100 = 484. The others keep their widths and
  // shift, so panel 4 starts at 484 + 3 * 50 = 634.
  EXPECT_EQ(form->StatusBar->PanelWidth(0), 484);
  EXPECT_EQ(form->StatusBar->PanelRect(1), QRect(484, 0, 50, 19));
  EXPECT_EQ(form->StatusBar->PanelRect(4), QRect(634, 0, 100, 19));

  // The four readout panels need 250 pixels, more than the 200 there are. Panel 0 must stop at
  // zero instead of going negative, and the last panel must still end on the window's last column,
  // 199. The width check also proves that no minimum size of the window held the resize back.
  form->resize(200, form->height());
  QApplication::processEvents();
  EXPECT_EQ(form->width(), 200);
  EXPECT_EQ(form->StatusBar->PanelWidth(0), 0);
  EXPECT_EQ(form->StatusBar->PanelRect(4).right(), 199);
  form->StatusBar->repaint();  // painting a panel with no room must not fail
}

TEST_F(TForm1Test, TabMovesOnlyBetweenTheViewAndTheSizeField) {
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->SizeSpinEdit->Editor());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->ScrollBox1);
  // Shift+Tab reaches Qt as its own key, Key_Backtab, with the Shift modifier. With two tab stops
  // it leads to the same widget as Tab would, here round the start of the order.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), form->SizeSpinEdit->Editor());

  // A click into a counter focuses it for copying; its text stays.
  QTest::mouseClick(form->CounterG, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), form->CounterG);
  // The counter accepts the focus but no typing.
  QTest::keyClicks(form->CounterG, QStringLiteral("7"));
  EXPECT_EQ(form->CounterG->text(), QStringLiteral("0"));
  // Class buttons never take the focus.
  QTest::mouseClick(form->SpeedButtonB, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), form->CounterG);
}

TEST_F(TForm1Test, ClassButtonsFormOneExclusiveGroupWorkedByTheLeftButton) {
  // Reads all four buttons in the order R, G, B, K, so one comparison shows both which button is
  // down and that no other is.
  const auto down = [&] {
    std::vector<bool> result;
    for (QToolButton* b : {form->SpeedButtonR, form->SpeedButtonG, form->SpeedButtonB, form->SpeedButtonK})
      result.push_back(b->isChecked());
    return result;
  };

  QTest::mouseClick(form->SpeedButtonK, Qt::LeftButton);
  EXPECT_EQ(CurrentClass(), MarkerClass::K);
  EXPECT_EQ(down(), (std::vector<bool>{false, false, false, true}));
  // A click on the button that is down fires again.
  form->Doc().SetCurrentClass(MarkerClass::G);
  // The document's class was just changed behind the buttons' back, so K is still down while the
  // class is G. The click has to set the class although the button's checked state does not
  // change; a handler tied to that change would never run here.
  QTest::mouseClick(form->SpeedButtonK, Qt::LeftButton);
  EXPECT_EQ(CurrentClass(), MarkerClass::K);
  EXPECT_EQ(down(), (std::vector<bool>{false, false, false, true}));

  // Pressed on B, released over G: B shows pressed meanwhile, and nothing changes.
  QTest::mousePress(form->SpeedButtonB, Qt::LeftButton);
  EXPECT_TRUE(form->SpeedButtonB->isDown());
  // A release is given in the coordinates of the widget that took the press, so G's centre is
  // mapped from the panel into B. With the laid-out places it is (331, 18) on the panel and (331 -
  // 344, 18 - 8) = (-13, 10) in B, to the left of the button.
  const QPoint overG = form->SpeedButtonB->mapFrom(form->Panel1, form->SpeedButtonG->geometry().center());
  QTest::mouseRelease(form->SpeedButtonB, Qt::LeftButton, {}, overG);
  EXPECT_EQ(CurrentClass(), MarkerClass::K);
  EXPECT_EQ(down(), (std::vector<bool>{false, false, false, true}));

  // The other mouse buttons must leave both the class and the pressed look alone, so the two are
  // checked after each.
  for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
    QTest::mouseClick(form->SpeedButtonG, other);
    EXPECT_EQ(CurrentClass(), MarkerClass::K);
    EXPECT_EQ(down(), (std::vector<bool>{false, false, false, true}));
  }

  QTest::mouseClick(form->SpeedButtonG, Qt::LeftButton);
  EXPECT_EQ(CurrentClass(), MarkerClass::G);
  EXPECT_EQ(down(), (std::vector<bool>{false, true, false, false}));
}

TEST_F(TForm1Test, CountersFollowTheTableAndClearAllEmptiesItAndFocusesTheView) {
  Markers().AddMarker(MarkerClass::R, 10, 10);
  Markers().AddMarker(MarkerClass::K, 20, 20);
  Markers().AddMarker(MarkerClass::K, 30, 30);
  // No event is processed between the table's change and this check, so the counters have to be
  // updated within AddMarker's own call.
  EXPECT_EQ(form->CounterR->text(), QStringLiteral("1"));
  EXPECT_EQ(form->CounterG->text(), QStringLiteral("0"));
  EXPECT_EQ(form->CounterK->text(), QStringLiteral("2"));

  // Moves the focus away from the view first; otherwise the check that Clear all returns it there
  // would pass without the button doing anything.
  form->SizeSpinEdit->setFocus();
  QTest::mouseClick(form->ClearButton, Qt::LeftButton);
  EXPECT_EQ(Markers().Count(), 0);
  for (QLineEdit* counter : {form->CounterR, form->CounterG, form->CounterB, form->CounterK})
    EXPECT_EQ(counter->text(), QStringLiteral("0"));
  EXPECT_EQ(QApplication::focusWidget(), form->ScrollBox1);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("[Empty] - Punctara"));
  EXPECT_EQ(CurrentClass(), MarkerClass::R);
}

TEST_F(TForm1Test, MarkersFollowEveryValueOfTheSizeField) {
  Markers().AddMarker(MarkerClass::B, 100, 100);
  EXPECT_EQ(Markers().At(1).Width, 20);
  std::vector<std::int32_t> sizes;
  // Records the width the marker has when Changed arrives, not the value typed. Qt calls slots in
  // the order they were connected, so any connection the window made in its constructor has run
  // before this one.
  QObject::connect(form->SizeSpinEdit, &SpinEdit::Changed, [&] { sizes.push_back(Markers().At(1).Width); });

  QLineEdit* editor = form->SizeSpinEdit->Editor();
  editor->setFocus();
  editor->selectAll();
  // Deletes the selected "20" in one step, so the field is empty and reports once before the
  // digits come.
  QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClicks(editor, QStringLiteral("250"));
  form->ScrollBox1->setFocus();
  // One entry per change: the emptied field counts as 8, then 2, 25 and 250 pass through unlimited
  // while they are typed, and losing the focus brings 250 down to 100. The limits 8 and 100
  // therefore apply on leaving the field, not during typing.
  EXPECT_EQ(sizes, (std::vector<std::int32_t>{8, 2, 25, 250, 100}));
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("100"));
  // Resizing works about the centre: after five changes of width it is still where the marker was
  // placed.
  EXPECT_EQ(CentreX(Markers().At(1)), 100);

  sizes.clear();
  QTest::mouseClick(form->SizeSpinEdit->UpButton(), Qt::LeftButton);
  EXPECT_TRUE(sizes.empty());  // already at the top
  QTest::mouseClick(form->SizeSpinEdit->DownButton(), Qt::LeftButton);
  EXPECT_EQ(sizes, (std::vector<std::int32_t>{99}));
}

TEST_F(TForm1Test, HighlightedMenuEntriesShowTheirLongHintUntilTheMenuCloses) {
  // popup() returns at once, unlike exec(), which would hold the test in the menu's own event
  // loop.
  form->File1->popup(form->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->File1));
  // Until an entry is highlighted, the open menu shows the hint of its own title.
  EXPECT_EQ(Hint(), QStringLiteral("File related commands"));
  const QString fileHints[] = {
      QStringLiteral("Open image file"),
      QStringLiteral("Open mask bitmap"),
      QStringLiteral("Import markers from a text file"),
      QStringLiteral("Save image to a file"),
      QStringLiteral("Save an image with new markers on an empty (white) background"),
      QStringLiteral("Export markers to a text file"),
      QStringLiteral("Exit application"),  // the separator is passed over
  };
  // Seven key presses cover eight actions: the first Down highlights the first entry, and the
  // seventh jumps from the export entry over the separator to Exit.
  for (const QString& hint : fileHints) {
    QTest::keyClick(form->File1, Qt::Key_Down);
    EXPECT_EQ(Hint(), hint);
  }
  QTest::keyClick(form->File1, Qt::Key_Escape);
  EXPECT_FALSE(form->File1->isVisible());
  EXPECT_EQ(Hint(), QString());

  form->Help1->popup(form->mapToGlobal(QPoint(60, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Help1));
  EXPECT_EQ(Hint(), QStringLiteral("Help topics"));
  QTest::keyClick(form->Help1, Qt::Key_Down);
  EXPECT_EQ(Hint(), QStringLiteral("Displays program information, version number, and copyright"));
  // Closing the menu from code must clear the hint just as Escape did for the File menu.
  form->Help1->close();
  EXPECT_EQ(Hint(), QString());
}

TEST_F(TForm1Test, MenuHasEveryEntryWithItsCaptionAndShortcut) {
  struct Case {
    QAction* action;
    const char* caption;
    const char* shortcut;
  };
  const Case cases[] = {
      {form->FileOpenItem, "&Open image", "Ctrl+O"},
      {form->FileOpenMaskItem, "Open mask bitmap", ""},
      {form->FileOpenTextFile, "&Import markers from text", "Ctrl+I"},
      {form->FileSaveBitmapItem, "&Save image", "Ctrl+S"},
      {form->FileSaveMaskItem, "Save markers as a bitmap", ""},
      {form->FileSaveTextFile, "&Export markers to text", "Ctrl+E"},
      {form->N1, "", ""},
      {form->FileExitItem, "E&xit", ""},
  };
  // Fatal on a mismatch because the loop below indexes the list by position.
  ASSERT_EQ(form->File1->actions().size(), 8);
  for (int i = 0; i < 8; ++i) {
    const Case& c = cases[i];
    // Comparing the pointer at each position checks the order of the entries, and that the form's
    // members are the very actions in the menu.
    EXPECT_EQ(form->File1->actions()[i], c.action) << c.caption;
    EXPECT_EQ(c.action->text(), QString::fromLatin1(c.caption));
    EXPECT_EQ(c.action->shortcut().toString(QKeySequence::NativeText), QString::fromLatin1(c.shortcut));
    EXPECT_TRUE(c.action->isEnabled());
  }
  EXPECT_TRUE(form->N1->isSeparator());
  EXPECT_EQ(form->File1->title(), QStringLiteral("&File"));
  EXPECT_EQ(form->Help1->title(), QStringLiteral("&Help"));
  EXPECT_EQ(form->Help1->actions(), QList<QAction*>({form->HelpAboutItem}));
  EXPECT_EQ(form->HelpAboutItem->text(), QStringLiteral("&About..."));
}

TEST_F(TForm1Test, ShortcutsRunTheirCommandsWithoutTheMenuWhereverTheFocusIs) {
  struct Case {
    Qt::Key key;
    const char* dialogTitle;
  };
  const Case cases[] = {
      {Qt::Key_O, "Open image"},
      {Qt::Key_I, "Import markers from a text file"},
      {Qt::Key_S, "Save image"},
      {Qt::Key_E, "Export markers to a text file"},
  };
  // One widget of each kind that can hold the focus: the view, the editable field and a counter
  // that takes no typing.
  for (QWidget* focus : {static_cast<QWidget*>(form->ScrollBox1), static_cast<QWidget*>(form->SizeSpinEdit->Editor()),
                         static_cast<QWidget*>(form->CounterR)}) {
    focus->setFocus();
    for (const Case& c : cases) {
      dialogs.shown.clear();
      // Nothing is queued, so the scripted runner records the dialog and answers as if cancelled,
      // and the command ends there. Exactly one dialog per key press also shows that the shortcut
      // did not fire twice.
      QTest::keyClick(focus, c.key, Qt::ControlModifier);
      ASSERT_EQ(dialogs.shown.size(), 1u) << c.dialogTitle;
      EXPECT_EQ(dialogs.shown[0].Title, QString::fromLatin1(c.dialogTitle));
      EXPECT_FALSE(form->File1->isVisible());
    }
  }
  // None of the twelve key presses, four of them with the field focused, got through as an edit of
  // the size.
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("20"));
}

// Every shortcut of every menu entry, those added later included, reaches the
// menu from the size and counter fields instead of being taken as an editing
// key there.
TEST_F(TForm1Test, TheFieldsLeaveEveryMenuShortcutToTheMenu) {
  int shortcuts = 0;
  // Walks the live menu bar instead of a fixed list, so a shortcut added later is tested without
  // touching this code. Top-level entries without a menu are passed over.
  for (QAction* title : form->MainMenu1->actions()) {
    if (!title->menu()) continue;
    for (QAction* action : title->menu()->actions()) {
      // shortcuts() gives the alternatives as well as the main key, which shortcut() alone would
      // leave out.
      for (const QKeySequence& keys : action->shortcuts()) {
        ++shortcuts;
        for (QWidget* field :
             {static_cast<QWidget*>(form->SizeSpinEdit->Editor()), static_cast<QWidget*>(form->CounterR)}) {
          // Before Qt looks up a shortcut it offers the key to the focused widget as a
          // ShortcutOverride. A widget that accepts it gets the key as ordinary input and the
          // shortcut does not run. Only the first chord of a sequence is offered here.
          QKeyEvent override(QEvent::ShortcutOverride, keys[0].key(), keys[0].keyboardModifiers());
          // A new QEvent starts out accepted, so the flag is cleared to make sure that an accepted
          // event below was accepted by the field.
          override.setAccepted(false);
          QApplication::sendEvent(field, &override);
          EXPECT_FALSE(override.isAccepted())
              << action->text().toStdString() << " in " << field->metaObject()->className();
        }
      }
    }
  }
  // A lower bound, so that new shortcuts need no change here while a walk that found no menus
  // cannot pass unnoticed.
  EXPECT_GE(shortcuts, 12);  // the File, Edit and View shortcuts, alternatives included
}

TEST_F(TForm1Test, EachCommandRunsItsDialogWithItsSettings) {
  // The filters' texts come from the format table (FileKindsTest holds them
  // against it); here each dialog must carry its own.
  const QString pictures = OpenPictureFilter();
  const QString saves = SavePictureFilter();
  const QString texts = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
  using Mode = FileDialogSettings::Mode;
  // The settings expected in the dialog as it is shown. The picture commands borrow shared
  // dialogs: opening an image and a mask both use OpenPictureDialog, saving an image and the
  // markers' bitmap both use SavePictureDialog, each with its own title and filter.
  struct Case {
    QAction* entry;
    Mode kind;
    QString title;
    QString filter;
    int filterIndex;
    QString defaultExt;
    bool overwritePrompt;
  };
  const Case cases[] = {
      {form->FileOpenItem, Mode::Open, QStringLiteral("Open image"), pictures, 2, {}, false},
      {form->FileOpenMaskItem, Mode::Open, QStringLiteral("Open mask bitmap"), MaskFilter(), 2, {}, false},
      {form->FileSaveBitmapItem, Mode::Save, QStringLiteral("Save image"), saves, 1, QStringLiteral("bmp"), true},
      {form->FileSaveMaskItem, Mode::Save, QStringLiteral("Save markers as a bitmap"), MarkerBitmapFilter(), 1,
       QStringLiteral("bmp"), true},
      {form->FileOpenTextFile, Mode::Open, QStringLiteral("Import markers from a text file"), texts, 1,
       QStringLiteral("txt"), false},
      {form->FileSaveTextFile, Mode::Save, QStringLiteral("Export markers to a text file"), texts, 1,
       QStringLiteral("txt"), false},
  };
  for (const Case& c : cases) {
    // Keeps the record to this command alone, so that shown[0] is its dialog.
    dialogs.shown.clear();
    dialogs.Cancel();
    c.entry->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u) << c.title.toStdString();
    const FileDialogSettings& shown = dialogs.shown[0];
    EXPECT_EQ(shown.Kind, c.kind) << c.title.toStdString();
    EXPECT_EQ(shown.Title, c.title);
    EXPECT_EQ(shown.Filter, c.filter) << c.title.toStdString();
    EXPECT_EQ(shown.FilterIndex, c.filterIndex) << c.title.toStdString();
    EXPECT_EQ(shown.DefaultExt, c.defaultExt) << c.title.toStdString();
    EXPECT_EQ(shown.OverwritePrompt, c.overwritePrompt) << c.title.toStdString();
    // No dialog has been accepted in this test, and cancelling must not leave a name behind for
    // the next one.
    EXPECT_TRUE(shown.FileName.isEmpty());
  }
  // Cancelled uses changed nothing, and the swapped titles and filters are back.
  EXPECT_EQ(form->OpenPictureDialog.Title, QStringLiteral("Open image"));
  // The mask command ran on this same dialog object in the loop, so its title and filter must have
  // been put back after the cancel.
  EXPECT_EQ(form->OpenPictureDialog.Filter, pictures);
  EXPECT_EQ(form->SavePictureDialog.Title, QStringLiteral("Save image"));
  EXPECT_EQ(form->SavePictureDialog.Filter, saves);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("[Empty] - Punctara"));
}

TEST_F(TForm1Test, OpenImageReplacesThePictureClearsTheMarkersAndNamesTheFile) {
  // The mixed-case extension checks that the file's kind is recognised whatever the case of its
  // letters.
  const QString image = Path("photo.Bmp");
  WriteBmp(image, 40, 30);
  for (int i = 0; i < 3; ++i) Markers().AddMarker(MarkerClass::G, i, i);
  // The 5 is returned as the filter position the user picked, to see whether the dialog remembers
  // it for the mask command below.
  dialogs.Accept(image, 5);
  QTest::keyClick(form->ScrollBox1, Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(form->windowTitle(), image + QStringLiteral(" - Punctara"));
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, 40);
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Height, 30);
  EXPECT_EQ(Markers().Count(), 0);
  EXPECT_EQ(form->CounterG->text(), QStringLiteral("0"));

  // The mask dialog offers the same name and filter position.
  dialogs.Cancel();
  form->FileOpenMaskItem->trigger();
  EXPECT_EQ(dialogs.shown.back().FileName, image);
  EXPECT_EQ(dialogs.shown.back().FilterIndex, 5);

  // A failed open reports through the error box and leaves everything as it was.
  Markers().AddMarker(MarkerClass::R, 5, 5);
  const QString empty = Path("x.jpg");
  // Creates a file of zero bytes: the unnamed QFile closes it again when it is destroyed at the
  // end of this statement.
  QFile(empty).open(QIODevice::WriteOnly);
  // Without a filter position the runner hands back the one the dialog offered, so the remembered
  // 5 is not disturbed.
  dialogs.Accept(empty);
  form->FileOpenItem->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].Error);
  EXPECT_EQ(messages.shown[0].Caption, QStringLiteral("Punctara"));
  EXPECT_EQ(messages.shown[0].Text, QStringLiteral("JPEG error #41."));
  EXPECT_EQ(form->windowTitle(), image + QStringLiteral(" - Punctara"));
  // The marker added just before the failed open is still there: the table may be cleared only
  // once the new picture has been read.
  EXPECT_EQ(Markers().Count(), 1);
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, 40);
}

TEST_F(TForm1Test, AMaskBeforeAnyImageIsLaidOnAWhitePictureOfTheControlsSize) {
  const QString mask = Path("mask.BMP");
  WriteBmp(mask, 10, 10);
  dialogs.Accept(mask);
  form->FileOpenMaskItem->trigger();
  EXPECT_TRUE(messages.shown.empty());
  ASSERT_FALSE(form->Image1Picture().IsEmpty());
  const Bitmap& picture = form->Image1Picture().Peek();
  EXPECT_EQ(picture.Width(), 625);
  EXPECT_EQ(picture.Height(), 385);
  // The 10 x 10 mask lies at the top left corner, so (5, 5) shows its grey while (20, 20) lies
  // beyond it on the white picture that was made for it.
  EXPECT_EQ(picture.PixelColour(5, 5), 0x808080u);
  EXPECT_EQ(picture.PixelColour(20, 20), 0xFFFFFFu);
  EXPECT_EQ(form->OpenPictureDialog.Title, QStringLiteral("Open image"));
  // A mask changes the picture but does not name it, so the caption still says that no image is
  // open.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("[Empty] - Punctara"));

  // A name that is no .bmp loads nothing and says nothing.
  dialogs.Accept(Path("mask.dib"));
  // No file of this name was ever written, yet no "not found" message appears: the extension is
  // judged before the file is looked for.
  form->FileOpenMaskItem->trigger();
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TForm1Test, AFailedMaskOpenRestoresTheDialogAndReports) {
  const QString notBmp = Path("mask.BMP");
  QFile file(notBmp);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Another format's signature under a .BMP name. The 6 + 58 = 64 bytes are more than the 54 of a
  // BMP's usual headers, so the file is refused for its content and not for being too short.
  file.write(QByteArray("GIF89a") + QByteArray(58, '\0'));
  // Flushes the buffered bytes to disk; otherwise the command could find an empty file.
  file.close();
  dialogs.Accept(notBmp);
  form->FileOpenMaskItem->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].Text, QStringLiteral("Bitmap image is not valid."));
  EXPECT_EQ(form->OpenPictureDialog.Title, QStringLiteral("Open image"));
  EXPECT_TRUE(form->OpenPictureDialog.Filter.startsWith(QStringLiteral("All files (*.*)|*.*|All supported")));
  // The title and filter are put back after the error, but the chosen name stays, as it does after
  // a successful open.
  EXPECT_EQ(form->OpenPictureDialog.FileName, notBmp);
}

TEST_F(TForm1Test, SavingMarkersAsABitmapInsistsOnABmpName) {
  Markers().AddMarker(MarkerClass::R, 50, 50);
  // Four answers, one dialog each. m.jpg is refused; the cancel leaves that name in place, so it
  // is refused a second time; m2.png is refused; m3.bmp is saved. Keep a .bmp name last: an empty
  // queue answers like Cancel, which does not end the command at this point.
  dialogs.Accept(Path("m.jpg"));
  dialogs.Cancel();
  dialogs.Accept(Path("m2.png"));
  dialogs.Accept(Path("m3.bmp"));
  form->FileSaveMaskItem->trigger();

  std::vector<QString> texts;
  for (const auto& m : messages.shown) {
    EXPECT_FALSE(m.Error);
    EXPECT_EQ(m.Caption, QStringLiteral("Punctara"));
    texts.push_back(m.Text);
  }
  // The JPG text comes twice, once for the name itself and once after the cancelled dialog. The
  // extension is shown in capitals and without its dot.
  EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("Can not save mask to a .JPG file"),
                                         QStringLiteral("Can not save mask to a .JPG file"),
                                         QStringLiteral("Can not save mask to a .PNG file")}));
  ASSERT_EQ(dialogs.shown.size(), 4u);
  for (const FileDialogSettings& shown : dialogs.shown)
    EXPECT_EQ(shown.Title, QStringLiteral("Save markers as a bitmap"));
  // A refused name must not leave a file behind, not even an empty one.
  EXPECT_FALSE(QFile::exists(Path("m.jpg")));
  EXPECT_FALSE(QFile::exists(Path("m2.png")));
  QFile written(Path("m3.bmp"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The two signature bytes every BMP file starts with show that a real bitmap was written, not
  // just a file of that name.
  EXPECT_TRUE(written.read(2) == "BM");
  EXPECT_EQ(form->SavePictureDialog.Title, QStringLiteral("Save image"));
  EXPECT_EQ(form->SavePictureDialog.FileName, Path("m3.bmp"));

  // An empty key leaves two spaces between "a" and "file".
  messages.shown.clear();
  dialogs.Accept(Path("noextension"));
  // Ends the loop that the refused name would otherwise keep going.
  dialogs.Accept(Path("m4.bmp"));
  form->FileSaveMaskItem->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].Text, QStringLiteral("Can not save mask to a  file"));
}

TEST_F(TForm1Test, ExportedMarkersComeBackByImportAndAMissingFileIsReported) {
  Markers().AddMarker(MarkerClass::R, 10, 20);
  Markers().AddMarker(MarkerClass::B, 300, 7);
  const QString text = Path("markers.txt");
  dialogs.Accept(text);
  QTest::keyClick(form->ScrollBox1, Qt::Key_E, Qt::ControlModifier);
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Pins the format byte for byte: a heading that starts with a semicolon, then one marker a line
  // with its class letter and its centre, in the table's order, with CR LF line ends.
  EXPECT_EQ(file.readAll(), QByteArray("; Color   X   Y\r\nR 10 20\r\nB 300 7\r\n"));

  dialogs.Accept(text);
  QTest::keyClick(form->ScrollBox1, Qt::Key_I, Qt::ControlModifier);
  // Import adds to the table instead of replacing it, 2 + 2 = 4, and the heading line yields no
  // marker. The table counts from 1, so At(4) below is the last marker read.
  ASSERT_EQ(Markers().Count(), 4);
  EXPECT_EQ(CentreX(Markers().At(4)), 300);
  EXPECT_EQ(form->CounterB->text(), QStringLiteral("2"));

  dialogs.Accept(Path("missing.txt"));
  form->FileOpenTextFile->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].Error);
  EXPECT_EQ(messages.shown[0].Text, QStringLiteral("File not found."));
  // The failed import has left the table as it was.
  EXPECT_EQ(Markers().Count(), 4);
}

// A FIFO with no one at the other end, picked in a dialog, must not freeze
// the window: every file command refuses it at once with its message.
TEST_F(TForm1Test, FileCommandsRefuseAFifoInsteadOfWaitingOnIt) {
  const struct {
    const char* file;
    // A pointer to a member of the form, so the table can name the menu entry without tying itself
    // to one window object; it is applied to the current form in the loop.
    QAction* TForm1::*action;
    QString message;  // %1: the FIFO's name
  } commands[] = {
      {"picture.jpg", &TForm1::FileOpenItem, QStringLiteral("Cannot open file %1.")},
      {"mask.bmp", &TForm1::FileOpenMaskItem, QStringLiteral("Cannot open file %1.")},
      {"in.txt", &TForm1::FileOpenTextFile, QStringLiteral("I/O error 6.")},
      {"out.txt", &TForm1::FileSaveTextFile, QStringLiteral("I/O error 6.")},
      {"out.bmp", &TForm1::FileSaveBitmapItem, QStringLiteral("Cannot create file %1.")},
      {"marks.bmp", &TForm1::FileSaveMaskItem, QStringLiteral("Cannot create file %1.")},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.file);
    const QString fifo = Path(c.file);
    // Opening a FIFO normally blocks until another process opens its other end, and none ever does
    // here. That the call to trigger() returns at all is therefore half of what is tested. Mode
    // 0600 lets the test's own user read and write, so permissions are not what stops the command.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    messages.shown.clear();
    dialogs.Accept(fifo);
    (form.get()->*c.action)->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].Error);
    // arg() fills in the name where the message has a %1. The two I/O error texts have none, and
    // QString then returns them unchanged.
    EXPECT_EQ(messages.shown[0].Text, c.message.arg(fifo));
  }
}

TEST_F(TForm1Test, SaveImageWritesThePictureWithItsMarkers) {
  const QString image = Path("in.bmp");
  WriteBmp(image, 40, 30);
  dialogs.Accept(image);
  form->FileOpenItem->trigger();
  Markers().AddMarker(MarkerClass::K, 20, 15);
  dialogs.Accept(Path("out.bmp"));
  QTest::keyClick(form->ScrollBox1, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(messages.shown.empty());
  QFile written(Path("out.bmp"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  // 14 + 40 = 54 bytes of headers, then 30 rows of 40 * 3 = 120 bytes, which need no padding: 3654
  // in all. It is fatal because the pixel offsets below rely on this layout.
  ASSERT_EQ(bytes.size(), 54 + 120 * 30);
  // The marker's centre is black in the file; the corner keeps the image's grey.
  const auto pixel = [&](int x, int y) { return bytes.mid(54 + (29 - y) * 120 + x * 3, 3); };
  // Rows are stored from the bottom up, so row 15 is the 14th after the first: 54 + 14 * 120 + 20
  // * 3 = 1794 is where the centre's three bytes start.
  EXPECT_EQ(pixel(20, 15), QByteArray(3, '\0'));
  // The marker is 20 wide about (20, 15) and so reaches left only to about x = 10, well clear of
  // the corner.
  EXPECT_EQ(pixel(0, 0), QByteArray(3, static_cast<char>(0x80)));
}

TEST_F(TForm1Test, AClickOnTheImagePlacesAMarkerOfTheCurrentClassAtTheCorrectedSize) {
  QTest::mouseClick(form->SpeedButtonG, Qt::LeftButton);
  QLineEdit* editor = form->SizeSpinEdit->Editor();
  editor->setFocus();
  // Selecting all first makes the typed 5 replace the 20 instead of joining it as 205 or 520.
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("5"));
  // Leaving the field for the image brings the size into range before the
  // marker is placed.
  QTest::mouseClick(form->ScrollBox1->viewport(), Qt::LeftButton, {}, QPoint(50, 60));
  ASSERT_EQ(Markers().Count(), 1);
  EXPECT_EQ(Markers().At(1).FillColour, ClassColour(MarkerClass::G));
  // The typed 5 lies below the smallest size, 8. A width of 8 here, with the centre exactly where
  // the click was, shows that the field was corrected in time.
  EXPECT_EQ(Markers().At(1).Width, 8);
  EXPECT_EQ(CentreX(Markers().At(1)), 50);
  EXPECT_EQ(CentreY(Markers().At(1)), 60);
  EXPECT_EQ(form->CounterG->text(), QStringLiteral("1"));
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("8"));
  EXPECT_EQ(QApplication::focusWidget(), form->ScrollBox1);
}

TEST_F(TForm1Test, AFailedCommandEndsTheDragInProgress) {
  Markers().AddMarker(MarkerClass::R, 100, 100);
  QWidget* view = form->ScrollBox1->viewport();
  // Takes hold of the marker at its centre and keeps the button down across everything that
  // follows, the failing command included.
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(view, QPoint(110, 100));
  ASSERT_EQ(CentreX(Markers().At(1)), 110);  // the marker follows the held button

  dialogs.Accept(Path("missing.txt"));
  // The import is run by its shortcut while the drag is still on; its file does not exist, so it
  // ends in an error box.
  QTest::keyClick(form->ScrollBox1, Qt::Key_I, Qt::ControlModifier);
  ASSERT_EQ(messages.shown.size(), 1u);
  QTest::mouseMove(view, QPoint(150, 100));
  // The pointer went on to 150 with the button still held, but the marker stays at 110, where it
  // was when the command failed.
  EXPECT_EQ(CentreX(Markers().At(1)), 110);
  // Pairs with the press above, so the simulated button does not stay down for later tests.
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(150, 100));
}

// The first and last columns of `area` holding a pixel darker than mid grey.
std::pair<int, int> InkColumns(const QImage& image, const QRect& area) {
  // -1 stands for "no ink seen", which no real column can be as long as `area` lies within the
  // image; a blank area returns {-1, -1}.
  int first = -1;
  int last = -1;
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        // Columns are scanned from left to right, so the first hit fixes `first` while each later
        // one moves `last` on. One dark pixel settles a column, hence the break.
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(TForm1Test, CountersShowEveryValueUpTo65535InFull) {
  // Five digits at different widths, the highest value, and a single digit, which must not be cut
  // either.
  for (const char* value : {"12345", "65535", "0"}) {
    SCOPED_TRACE(value);
    const QString text = QString::fromLatin1(value);
    // The same text drawn freely in the counter's font: how wide its ink is.
    QImage free(200, 40, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, which could otherwise count as ink.
    free.fill(Qt::white);
    {
      // The inner block ends the painter before the image is read, so that all drawing is finished
      // by then.
      QPainter painter(&free);
      painter.setFont(form->CounterG->font());
      painter.setPen(Qt::black);
      painter.drawText(QPoint(10, 30), text);
    }
    const auto [freeFirst, freeLast] = InkColumns(free, free.rect());
    // Without this, a font that drew nothing would give an ink width of 0 and the width check
    // below would pass for any field.
    ASSERT_GE(freeFirst, 0);

    form->CounterG->setText(text);
    const QImage shown = form->CounterG->grab().toImage();
    // Inside the field's border, the whole text: no digit cut at either side.
    const QRect inside = form->CounterG->rect().adjusted(1, 1, -1, -1);
    const auto [first, last] = InkColumns(shown, inside);
    // Strictly inside: at least one ink-free column must remain at each end, since a digit cut off
    // by the field's edge would leave ink in the outermost column.
    EXPECT_GT(first, inside.left());
    EXPECT_LT(last, inside.right());
    // Compares the span of ink, not its position, as the field aligns the text in its own way. One
    // pixel of slack allows for edge pixels that fall on the other side of the dark threshold when
    // the text is drawn at a different offset.
    EXPECT_GE(last - first, freeLast - freeFirst - 1);
  }
}

TEST_F(TForm1Test, EveryMenuHintFitsPanel0AtTheLaidOutWidth) {
  const QFontMetrics metrics(form->StatusBar->font());
  // The room inside the panel for text, measured at the window's starting size, where panel 0 is
  // 384 pixels wide.
  const int room = form->StatusBar->TextRect(0).width();
  int checked = 0;
  for (QMenu* menu : {form->File1, form->Help1}) {
    QList<QAction*> entries = menu->actions();
    // A menu's own hint is stored on its menuAction(), which actions() does not list, so it is
    // added to the entries by hand.
    entries.prepend(menu->menuAction());
    for (QAction* entry : entries) {
      const QString hint = LongHint(entry->data().toString());
      if (entry->isSeparator()) continue;
      EXPECT_LE(metrics.horizontalAdvance(hint), room) << hint.toStdString();
      ++checked;
    }
  }
  // Seven File entries without the separator, one Help entry and the two menu titles: 7 + 1 + 2 =
  // 10. The count fails if an entry is dropped from the loop or added without a thought for its
  // hint.
  EXPECT_EQ(checked, 10);
}

TEST_F(TForm1Test, TabAndShiftTabFollowTheLaidOutOrderFromEveryControl) {
  QWidget* editor = form->SizeSpinEdit->Editor();
  // The order in which the focus chain must pass these controls, starting from the view; the size
  // field is represented by its inner editor, which is what takes the focus.
  const std::vector<QWidget*> laidOut = {form->ScrollBox1, form->ClearButton, form->CounterR, editor,
                                         form->CounterG,   form->CounterB,    form->CounterK};
  // Follows Qt's ring of widgets once round from the view and keeps only those laid out above,
  // since the ring also holds labels, viewports and other inner widgets. The direction is passed
  // as a pointer to a member function, so one walk serves both ways.
  const auto cycle = [&](QWidget* (QWidget::*next)() const) {
    std::vector<QWidget*> seen;
    QWidget* w = form->ScrollBox1;
    // Bounds the walk in case the ring never leads back to the view.
    for (int guard = 0; guard < 1000; ++guard) {
      if (std::find(laidOut.begin(), laidOut.end(), w) != laidOut.end()) seen.push_back(w);
      w = (w->*next)();
      if (w == form->ScrollBox1) break;
    }
    return seen;
  };
  EXPECT_EQ(cycle(&QWidget::nextInFocusChain), laidOut);
  std::vector<QWidget*> backwards = {form->ScrollBox1};
  // Both walks start at the view, which is already in the list. It is also the last element in
  // reverse order, so rend() - 1 leaves it out: the rest is K, B, G, the editor, R and Clear all.
  backwards.insert(backwards.end(), laidOut.rbegin(), laidOut.rend() - 1);
  EXPECT_EQ(cycle(&QWidget::previousInFocusChain), backwards);

  // Only the view and the size field are tab stops; from a control that a
  // click focused, the keys go on from its place in the order.
  struct Case {
    const char* name;
    QWidget* from;
    QWidget* tab;
    QWidget* backtab;
  };
  // The expected targets follow from the order above with only two stops. From CounterR, Tab goes
  // on to the editor and Shift+Tab goes back past Clear all to the view; from CounterG, which
  // comes after the editor, the two are the other way round.
  const Case cases[] = {
      {"ScrollBox1", form->ScrollBox1, editor, editor},
      {"SizeSpinEdit", editor, form->ScrollBox1, form->ScrollBox1},
      {"ClearButton", form->ClearButton, editor, form->ScrollBox1},
      {"CounterR", form->CounterR, editor, form->ScrollBox1},
      {"CounterG", form->CounterG, form->ScrollBox1, editor},
      {"CounterB", form->CounterB, form->ScrollBox1, editor},
      {"CounterK", form->CounterK, form->ScrollBox1, editor},
  };
  for (const Case& c : cases) {
    c.from->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), c.from) << c.name;
    QTest::keyClick(c.from, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), c.tab) << c.name;
    // Tab has just moved the focus away, so the control gets it again before the opposite
    // direction is tried.
    c.from->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(c.from, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), c.backtab) << c.name;
  }
}

TEST_F(TForm1Test, ATypedSizeSurvivesMenusAndOtherWindowsUntilTheFocusMovesOn) {
  Markers().AddMarker(MarkerClass::R, 100, 100);
  QLineEdit* editor = form->SizeSpinEdit->Editor();
  editor->setFocus();
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("250"));
  // 250 lies above the upper limit of 100 and is still applied during typing. That makes it a good
  // witness: any correction made too early would show as 100.
  ASSERT_EQ(Markers().At(1).Width, 250);

  // Qt sends the focused widget a focus-out event when a menu pops up and when its window goes
  // inactive. A field that corrected itself at each of them would fail in the two steps below.
  form->File1->popup(form->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->File1));
  QTest::keyClick(form->File1, Qt::Key_Escape);
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("250"));
  EXPECT_EQ(QApplication::focusWidget(), editor);

  // A second top-level window takes the activation from the form, as switching to another window
  // would.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("250"));
  // On activation Qt gives the focus back to the widget that had it in that window, so the user
  // can go on typing where they left off.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(QApplication::focusWidget(), editor);
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("250"));
  EXPECT_EQ(Markers().At(1).Width, 250);

  // Moving on to the view corrects it.
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("100"));
  EXPECT_EQ(Markers().At(1).Width, 100);
}

TEST_F(TForm1Test, ARightReleaseGoesToTheViewUnderThePointerWhereverThePressWas) {
  const QString image = Path("routes.bmp");
  // The picture is small enough to need no scroll bars, so points in the view are also points in
  // the picture.
  WriteBmp(image, 300, 200);
  dialogs.Accept(image);
  form->FileOpenItem->trigger();
  // Puts back the same three markers before each case, so the centres that are left tell which one
  // was removed.
  const auto reset = [&] {
    form->Doc().ClearMarkers();
    for (int x : {50, 150, 250}) Markers().AddMarker(MarkerClass::R, x, 50);
  };
  // Events are sent to the native window and not to a widget, so Qt's own routing and the
  // program's handling of it decide who receives the release. Sending them straight to a widget
  // would skip what this test is about.
  QWindow* window = form->windowHandle();
  // The window takes positions in its own coordinates, so every point is converted from the widget
  // it is meant for.
  const auto at = [&](QWidget* widget, QPoint point) { return widget->mapTo(form.get(), point); };
  QWidget* view = form->ScrollBox1->viewport();
  const QPoint onPanel = at(form->Panel1, {400, 38});
  const QPoint onStatusBar = at(form->StatusBar, {100, 8});
  const QPoint onMarker2 = at(view, {150, 50});
  // A spot on the 300 x 200 picture but 100 pixels below the row of markers, so a click here hits
  // none of them.
  const QPoint onImage = at(view, {100, 150});
  const auto click = [&](Qt::MouseButton button, QPoint press, QPoint release) {
    QTest::mousePress(window, button, {}, press);
    QTest::mouseMove(window, release);
    QTest::mouseRelease(window, button, {}, release);
  };
  struct Case {
    const char* name;
    Qt::MouseButton button;
    QPoint press;
    QPoint release;
    std::vector<int> centresLeft;
  };
  // Qt normally sends a release to the widget that took the press. The left button keeps to that,
  // so nothing happens to the markers, while a right release over the marker at 150 removes it
  // although the press was on the panel or the status bar.
  const Case cases[] = {
      {"right, panel to marker", Qt::RightButton, onPanel, onMarker2, {50, 250}},
      {"right, status bar to marker", Qt::RightButton, onStatusBar, onMarker2, {50, 250}},
      {"right, panel to panel", Qt::RightButton, onPanel, onPanel, {50, 150, 250}},
      {"left, panel to marker: the panel holds the capture", Qt::LeftButton, onPanel, onMarker2, {50, 150, 250}},
  };
  for (const Case& c : cases) {
    reset();
    click(c.button, c.press, c.release);
    std::vector<int> centres;
    for (std::int32_t i = 1; i <= Markers().Count(); ++i) centres.push_back(CentreX(Markers().At(i)));
    EXPECT_EQ(centres, c.centresLeft) << c.name;
  }

  // A right press on the image released elsewhere leaves PressedOnImage set;
  // a right press elsewhere released over the image then removes the last marker.
  reset();
  // The release over the panel removes nothing and leaves all three markers in place.
  click(Qt::RightButton, onImage, onPanel);
  EXPECT_EQ(Markers().Count(), 3);
  click(Qt::RightButton, onPanel, onImage);
  EXPECT_EQ(Markers().Count(), 2);
  // The marker at 250 was the last one added and is the one that went, although the pointer was
  // over none; the second of the remaining two is the one at 150.
  EXPECT_EQ(CentreX(Markers().At(2)), 150);
}

TEST_F(TForm1Test, ACommandRunsAloneAndACloseDuringItWaitsForItsEnd) {
  Markers().AddMarker(MarkerClass::R, 100, 100);
  // An arrow held down repeats by a timer, which fires while a long command
  // lets events through.
  QTest::mousePress(form->SizeSpinEdit->UpButton(), Qt::LeftButton);
  bool visibleAfterClose = false;
  // A value the record cannot have, so the 0 expected later proves that the command's body ran and
  // stored it.
  std::size_t dialogsDuring = 99;
  QString sizeDuring;
  // RunCommand returns only after the body has finished, so the locals it captures by reference
  // can be read right after the call.
  form->RunCommand([&] {
    // Stays busy for 700 ms, long enough for a held arrow to start repeating, and lets timers fire
    // while user input is held back.
    QElapsedTimer working;
    working.start();
    while (working.elapsed() < 700) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    sizeDuring = form->SizeSpinEdit->Text();
    // The request must be refused for now: the window stays visible until the body has ended and
    // is closed after that, as the check for a hidden window below shows.
    form->close();  // the close box, clicked meanwhile
    visibleAfterClose = form->isVisible();
    // A second command started inside the first is dropped, so its dialog never opens.
    form->FileOpenItem->trigger();
    dialogsDuring = dialogs.shown.size();
  });
  EXPECT_EQ(sizeDuring, QStringLiteral("20"));
  EXPECT_EQ(Markers().At(1).Width, 20);
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_EQ(dialogsDuring, 0u);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(messages.shown.empty());
  QTest::mouseRelease(form->SizeSpinEdit->UpButton(), Qt::LeftButton);
}

// Turns the wheel by `delta` with the pointer at `at` in `over`, delivered as
// the window system does: to the window, which finds the widget underneath.
void TurnWheel(QWidget* over, QPoint at, int delta) {
  // The position has to be in window coordinates, because the event goes to the native window
  // rather than to `over`.
  QWidget* window = over->window();
  const QPointF local = over->mapTo(window, at);
  // The pixel delta is left empty and only the angle is given, in eighths of a degree: 120 is one
  // notch of 15 degrees, and a negative value scrolls down.
  QWheelEvent wheel(local, window->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(window->windowHandle(), &wheel);
}

TEST_F(TForm1Test, ScrollBarsAppearOnlyForContentBeyondTheRoomOfTheView) {
  QScrollBar* horizontal = form->ScrollBox1->horizontalScrollBar();
  QScrollBar* vertical = form->ScrollBox1->verticalScrollBar();
  // Bars appear and vanish with the layout, so pending events are handled before their visibility
  // is read.
  const auto bars = [&] {
    QApplication::processEvents();
    return std::pair(horizontal->isVisible(), vertical->isVisible());
  };
  // The 625 x 385 image control fits the view at start.
  EXPECT_EQ(bars(), std::pair(false, false));
  // Measured while no bar is shown: the largest picture that fits. The cases below are built from
  // it, so they hold for any thickness of bar above five pixels.
  const QSize room = form->ScrollBox1->viewport()->size();
  EXPECT_GE(room.width(), 625);
  EXPECT_GE(room.height(), 385);

  struct Case {
    const char* name;
    QSize picture;
    std::pair<bool, bool> expected;  // horizontal, vertical
  };
  // The last two cases are the ones where the bars depend on each other. A picture 5 pixels
  // narrower than the room fits by itself, but the vertical bar that its height calls for takes
  // more than those 5 pixels, so the horizontal bar is needed too.
  const Case cases[] = {
      {"tall", {300, 2000}, {false, true}},
      {"wide", {2000, 100}, {true, false}},
      {"exactly the room", room, {false, false}},
      {"fits only without the vertical bar", {room.width() - 5, 2000}, {true, true}},
      {"fits only without the horizontal bar", {2000, room.height() - 5}, {true, true}},
  };
  for (const Case& c : cases) {
    const QString image = Path("bars.bmp");
    // Each case overwrites the same file, and opening it replaces the picture of the case before.
    WriteBmp(image, c.picture.width(), c.picture.height());
    dialogs.Accept(image);
    form->FileOpenItem->trigger();
    ASSERT_TRUE(messages.shown.empty()) << c.name;
    EXPECT_EQ(bars(), c.expected) << c.name;
    // The range lets every pixel be scrolled into view, and no more.
    const QSize visible = form->ScrollBox1->viewport()->size();
    // The visible size is read after the bars have settled, so it already leaves out the space
    // they take. A side that fits must give a range of 0, not a negative one.
    EXPECT_EQ(horizontal->maximum(), std::max(0, c.picture.width() - visible.width())) << c.name;
    EXPECT_EQ(vertical->maximum(), std::max(0, c.picture.height() - visible.height())) << c.name;
  }

  // Resizing the window decides again.
  const QString image = Path("fits.bmp");
  WriteBmp(image, 600, 300);
  dialogs.Accept(image);
  form->FileOpenItem->trigger();
  EXPECT_EQ(bars(), std::pair(false, false));
  const QSize laidOut = form->size();
  // 500 pixels are too few for the 600 of the picture, while its height of 300 still fits above
  // the new horizontal bar.
  form->resize(500, laidOut.height());
  EXPECT_EQ(bars(), std::pair(true, false));
  form->resize(laidOut);
  EXPECT_EQ(bars(), std::pair(false, false));
}

TEST_F(TForm1Test, OnlyPressesOnTheImageOrAMarkerTakeTheFocusFromTheSizeField) {
  const QString image = Path("small.bmp");
  WriteBmp(image, 40, 30);
  dialogs.Accept(image);
  form->FileOpenItem->trigger();
  Markers().AddMarker(MarkerClass::B, 30, 20);
  QLineEdit* editor = form->SizeSpinEdit->Editor();
  editor->setFocus();
  editor->selectAll();
  // 5 is below the smallest size and stays only while the field keeps the focus, so the text
  // itself shows whether the focus was ever lost, even for a moment.
  QTest::keyClicks(editor, QStringLiteral("5"));
  QWidget* view = form->ScrollBox1->viewport();
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    // Far outside the 40 x 30 picture and its marker: such a press must not place or remove
    // anything, nor end the editing.
    QTest::mouseClick(view, button, {}, QPoint(300, 200));  // nothing covers this point
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("5"));
  }
  QTest::mouseClick(form->Panel1, Qt::LeftButton, {}, QPoint(400, 38));
  EXPECT_EQ(QApplication::focusWidget(), editor);
  EXPECT_EQ(Markers().Count(), 1);

  // A press on a marker takes it, and the field corrects itself on the way.
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(30, 20));
  EXPECT_EQ(QApplication::focusWidget(), form->ScrollBox1);
  EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("8"));
  EXPECT_EQ(Markers().At(1).Width, 8);
  // The press took hold of the marker that was there instead of placing another on top of it.
  EXPECT_EQ(Markers().Count(), 1);
}

TEST_F(TForm1Test, TheWheelScrollsTheViewWhereverThePointerIsOnlyWhileTheViewHasTheFocus) {
  const QString image = Path("tall.bmp");
  WriteBmp(image, 300, 3000);
  dialogs.Accept(image);
  form->FileOpenItem->trigger();
  QScrollBar* vertical = form->ScrollBox1->verticalScrollBar();
  QWidget* view = form->ScrollBox1->viewport();
  struct Place {
    const char* name;
    QWidget* over;
    QPoint at;
  };
  // The picture is 300 wide, so (500, 100) is in the view but beside the picture. The other places
  // lie outside the viewport altogether.
  const Place places[] = {
      {"the view", view, {100, 100}},
      {"the uncovered view", view, {500, 100}},
      {"the tool panel", form->Panel1, {400, 38}},
      {"the size field", form->SizeSpinEdit->Editor(), {5, 5}},
      {"the status bar", form->StatusBar, {100, 8}},
      {"the scroll bar", vertical, {5, 100}},
  };
  ASSERT_EQ(QApplication::focusWidget(), form->ScrollBox1);
  int expected = 0;
  for (const Place& p : places) {
    // One notch down moves the view 10 pixels wherever the pointer is, so the six places add up to
    // 60, and the notch up that follows leaves 50.
    TurnWheel(p.over, p.at, -120);
    expected += 10;
    EXPECT_EQ(vertical->value(), expected) << p.name;
  }
  TurnWheel(form->Panel1, {400, 38}, 120);
  EXPECT_EQ(vertical->value(), expected - 10);

  // With the size field focused nothing scrolls and the field keeps its value.
  form->SizeSpinEdit->Editor()->setFocus();
  for (const Place& p : places) {
    for (int delta : {-120, 120}) TurnWheel(p.over, p.at, delta);
    EXPECT_EQ(vertical->value(), expected - 10) << p.name;
    EXPECT_EQ(form->SizeSpinEdit->Text(), QStringLiteral("20")) << p.name;
  }
}

// Watches the progress dialogs that commands show: how each looked when it
// appeared and how far its bar got.
class ProgressWatch : public QObject {
 public:
  // The defaults are those of a failed check: were no bar found in the dialog, `highest` would
  // stay at -1 and could not equal `maximum` at 0.
  struct Seen {
    bool windowModalToForm = false;
    QString title;
    QString label;
    bool cancelButton = true;
    bool busyCursor = false;
    int highest = -1;
    int maximum = 0;
  };

  // Installed on the application, the filter sees the events of every object in the main thread,
  // so a dialog created deep inside a command is caught without the test knowing about it
  // beforehand.
  explicit ProgressWatch(QWidget* form) : form_(form) { QCoreApplication::instance()->installEventFilter(this); }
  ~ProgressWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

  std::vector<Seen> shown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QProgressDialog*>(watched);
    // Returning false lets the event go on to its receiver; the watch only looks and must never
    // hold anything back.
    if (dialog == nullptr || event->type() != QEvent::Show) return false;
    const QCursor* cursor = QApplication::overrideCursor();
    Seen seen{dialog->windowModality() == Qt::WindowModal && dialog->parentWidget() == form_, dialog->windowTitle(),
              dialog->labelText(), !dialog->findChildren<QPushButton*>().isEmpty(),
              cursor != nullptr && cursor->shape() == Qt::WaitCursor};
    // The bar may already have moved before the dialog appears, so its current value is the
    // starting point for the highest one.
    if (auto* bar = dialog->findChild<QProgressBar*>()) {
      seen.highest = bar->value();
      seen.maximum = bar->maximum();
      // The slot keeps an index and not a reference, because `shown` may move its elements when
      // another dialog is added. The index is that of the entry pushed just below. Naming `this`
      // as the context ends the connection together with the watch.
      const std::size_t index = shown.size();
      QObject::connect(bar, &QProgressBar::valueChanged, this,
                       [this, index](int value) { shown[index].highest = std::max(shown[index].highest, value); });
    }
    shown.push_back(seen);
    return false;
  }

 private:
  QWidget* form_;
};

// Looks at visibility and not at mere existence, since a dialog that was hidden may remain a child
// of the window.
bool AnyProgressDialogVisible(QWidget* form) {
  for (QProgressDialog* dialog : form->findChildren<QProgressDialog*>())
    if (dialog->isVisible()) return true;
  return false;
}

TEST_F(TForm1Test, LongFileCommandsShowTheBusyCursorAndTheirProgressUntilTheyEnd) {
  // With no delay the feedback appears even for work that takes a few milliseconds, so the test
  // needs no huge files.
  form->SetProgressDelay(std::chrono::milliseconds(0));  // every command counts as long
  const QString tall = Path("tall.bmp");
  WriteBmp(tall, 300, 3000);
  const QString text = Path("markers.txt");
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written without the heading line that export puts first, so this also shows that import does
    // not insist on it.
    for (int i = 0; i < 1000; ++i) file.write("G 10 20\r\n");
  }
  Markers().AddMarker(MarkerClass::R, 50, 50);
  struct Case {
    QAction* entry;
    QString file;
    QString label;
  };
  // The order matters: opening the image clears the marker added above, the mask is then laid on
  // that picture, and the import comes last, which is why the count of G ends at exactly 1000.
  const Case cases[] = {
      {form->FileOpenItem, tall, QStringLiteral("Open image file")},
      {form->FileOpenMaskItem, tall, QStringLiteral("Open mask bitmap")},
      {form->FileSaveBitmapItem, Path("saved.jpg"), QStringLiteral("Save image to a file")},
      {form->FileSaveMaskItem, Path("markers.bmp"),
       QStringLiteral("Save an image with new markers on an empty (white) background")},
      {form->FileOpenTextFile, text, QStringLiteral("Import markers from a text file")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label.toStdString());
    // A new watch for each command, so shown[0] belongs to it alone; its destructor removes the
    // filter before the next one is installed.
    ProgressWatch watch(form.get());
    dialogs.Accept(c.file);
    c.entry->trigger();
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(watch.shown.size(), 1u);
    const ProgressWatch::Seen& seen = watch.shown[0];
    EXPECT_TRUE(seen.windowModalToForm);
    EXPECT_EQ(seen.title, QStringLiteral("Punctara"));
    EXPECT_EQ(seen.label, c.label);
    EXPECT_FALSE(seen.cancelButton);
    EXPECT_TRUE(seen.busyCursor);
    EXPECT_EQ(seen.highest, seen.maximum);  // the bar went all the way
    EXPECT_FALSE(AnyProgressDialogVisible(form.get()));
    // Override cursors form a stack in Qt, so a null pointer here means that each one set was also
    // taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Asks the form for its own focus widget, which is kept even while another window is the
    // active one.
    EXPECT_EQ(form->focusWidget(), form->ScrollBox1);  // the window's focus is where it was
  }
  // The commands did their work as they do unseen.
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Height, 3000);
  EXPECT_TRUE(QFile::exists(Path("saved.jpg")));
  EXPECT_TRUE(QFile::exists(Path("markers.bmp")));
  EXPECT_EQ(form->CounterG->text(), QStringLiteral("1000"));
}

TEST_F(TForm1Test, QuickCommandsShowNoProgress) {
  const QString small = Path("small.bmp");
  WriteBmp(small, 300, 300);
  // The delay is left at its default here. Opening and saving 300 x 300 pixels must be over before
  // it runs out, and neither the dialog nor the busy cursor may flash up.
  ProgressWatch watch(form.get());
  dialogs.Accept(small);
  form->FileOpenItem->trigger();
  dialogs.Accept(Path("copy.bmp"));
  form->FileSaveBitmapItem->trigger();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(watch.shown.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TForm1Test, AnOpenFailingAfterItsFirstRowsPutsTheWindowBackAndReportsOnce) {
  // A progressive JPEG whose last scan names a component the frame lacks:
  // decoding fails after the earlier scans were read.
  test::JpegBytes bytes =
      test::MakeJpeg(64, 2000, test::JpegSettings{3, JCS_RGB, 90, true, true},
                     [](int x, int y, JSAMPLE* p) { p[0] = p[1] = p[2] = static_cast<JSAMPLE>(x ^ y); });
  // Finds the last start-of-scan marker, the bytes FF DA. Inside compressed data an FF is followed
  // by 00 or a restart marker, so the search does not stop at pixel data by chance.
  std::size_t lastScan = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) lastScan = i;
  // After the two marker bytes come two of length and one with the number of components, so offset
  // 5 is the first component's identifier. With 9 it names none of the frame's components.
  bytes[lastScan + 5] = 9;
  const QString broken = Path("broken.jpg");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  file.close();

  // What the command says without any feedback.
  std::string unseen;
  // Decodes the same file without a window to learn the error's text, so the test does not depend
  // on the wording of the JPEG library.
  try {
    Picture scratch;
    OpenImageInto(scratch, broken.toStdString());
  } catch (const Error& e) {
    unseen = e.what();
  }
  // Makes sure that the damaged file really fails; otherwise the rest would wait for an error that
  // never comes.
  ASSERT_FALSE(unseen.empty());

  form->SetProgressDelay(std::chrono::milliseconds(0));
  ProgressWatch watch(form.get());
  bool progressGoneAtTheBox = false;
  // Runs from inside the message box call, so it sees the screen as it is while the box is up and
  // not after the command has tidied up.
  messages.whenShown = [&] {
    progressGoneAtTheBox = !AnyProgressDialogVisible(form.get()) && QApplication::overrideCursor() == nullptr;
  };
  const QString caption = form->windowTitle();
  // Taken before the open, as the new picture's size shows at first and has to be undone when its
  // rows fail.
  const ImageExtent extent = form->ScrollBox1->Image1Extent();
  Markers().AddMarker(MarkerClass::B, 30, 30);
  dialogs.Accept(broken);
  form->FileOpenItem->trigger();
  // The picture's size came at once; its rows, and the failure, in the background.
  for (int i = 0; i < 2000 && messages.shown.empty(); ++i) QTest::qWait(1);
  // Waits a little longer after the first box, so that a second report of the same failure would
  // be counted too.
  for (int i = 0; i < 20; ++i) QTest::qWait(1);
  ASSERT_EQ(messages.shown.size(), 1u);
  // Back at the old size, with the marker added before the open still in the table: a failure
  // halfway counts as if nothing had been opened.
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, extent.Width);
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Height, extent.Height);
  EXPECT_EQ(Markers().Count(), 1);
  EXPECT_EQ(messages.shown[0].Text, QString::fromStdString(ErrorBoxText(unseen)));
  EXPECT_TRUE(progressGoneAtTheBox);
  EXPECT_EQ(form->windowTitle(), caption);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TForm1Test, ThePointerOverTheImageShowsTheReadoutInPanels1To4) {
  QTest::mouseMove(form->ScrollBox1->viewport(), QPoint(12, 34));
  // No picture has been opened, and the empty image control reads as white, with 255 in each
  // channel.
  EXPECT_EQ(form->StatusBar->PanelText(1), QStringLiteral("R: 255"));
  EXPECT_EQ(form->StatusBar->PanelText(2), QStringLiteral("G: 255"));
  EXPECT_EQ(form->StatusBar->PanelText(3), QStringLiteral("B: 255"));
  EXPECT_EQ(form->StatusBar->PanelText(4), QStringLiteral("12,34"));
  EXPECT_EQ(Hint(), QString());
}

TEST_F(TForm1Test, AboutShowsTheBoxModallyAndChangesNothing) {
  // The test sets the global that the About command uses, with the form as the box's parent.
  AboutBox = new TAboutBox(form.get());
  Markers().AddMarker(MarkerClass::B, 3, 4);
  const QString caption = form->windowTitle();
  // Shown twice to prove that closing the box only hides it and that it can be opened again.
  for (int showing = 0; showing < 2; ++showing) {
    bool shownModally = false;
    // The command below blocks in the box's modal loop until it is closed, so the check and the
    // click on OK are queued first and run from inside that loop. Without them the test would
    // never return.
    QTimer::singleShot(0, AboutBox, [&] {
      shownModally = AboutBox->isVisible() && QApplication::activeModalWidget() == AboutBox;
      QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
    });
    form->HelpAboutItem->trigger();
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(AboutBox->isVisible());
  }
  EXPECT_EQ(form->windowTitle(), caption);
  EXPECT_EQ(Markers().Count(), 1);
  EXPECT_EQ(Hint(), QString());
  delete AboutBox;
  // Nothing here resets the pointer, so deleting the box must have done it.
  EXPECT_EQ(AboutBox, nullptr);
}

TEST_F(TForm1Test, ExitClosesAtOnceWithoutAQuestion) {
  Markers().AddMarker(MarkerClass::R, 1, 1);
  // A marker that was never saved or exported is in the table, and still no dialog and no message
  // box may hold up the exit.
  form->FileExitItem->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST(LongHint, IsTheTextAfterTheFirstBarOrAllOfIt) {
  EXPECT_EQ(LongHint(QStringLiteral("Open image|Open image file")), QStringLiteral("Open image file"));
  EXPECT_EQ(LongHint(QStringLiteral("Help topics")), QStringLiteral("Help topics"));
  // Only the first bar separates the two parts; a later one belongs to the long hint.
  EXPECT_EQ(LongHint(QStringLiteral("a|b|c")), QStringLiteral("b|c"));
  // A bar with nothing after it gives an empty hint; the fallback to the whole text is only for
  // strings without a bar.
  EXPECT_EQ(LongHint(QStringLiteral("|")), QString());
}

}  // namespace
}  // namespace punctara
