// The folder session through the window: the Go menu's place, items and
// greying; Next and Previous writing and reading the marker files beside the
// pictures without a question; a picture that cannot be read told once and
// gone past; the counts panel following the markers; a folder reopened as a
// kill -9 left it; Open image ending the session.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ArrivingPicture.h"
#include "CountsPanel.h"
#include "PanelStatusBar.h"
#include "QtApp.h"
#include "ScrollBox.h"
#include "SessionControl.h"
#include "UiTestDoubles.h"
#include "Unit1.h"
#include "image/BmpWriter.h"
#include "image/PngWriter.h"
#include "session/FolderCsv.h"
#include "support/FormDocument.h"

namespace punctara {
namespace {

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FolderSessionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQApp();
    folder = dir.filePath(QStringLiteral("plates"));
    ASSERT_TRUE(QDir().mkpath(folder));
    form = MakeForm();
  }
  void TearDown() override { form.reset(); }

  std::unique_ptr<TForm1> MakeForm() {
    auto made = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    made->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(made.get()));
    return made;
  }

  QString In(const QString& name) const { return QDir(folder).filePath(name); }
  // A BMP whose width tells which picture is shown.
  void Picture(const QString& name, int width) const {
    WriteBmpFile(QFile::encodeName(In(name)).toStdString(), Bitmap::Filled(width, 40, 24, 0x808080));
  }
  void Text(const QString& name, const QByteArray& content) const {
    QFile file(In(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // Opens the folder and waits for its first picture, which follows the panel.
  void Open(TForm1& window) {
    window.RunCommand([&] { window.OpenFolder(folder); });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !window.Session().Active() || window.Session().Session()->Current(); }, 2000));
  }
  int Shown() const { return form->ScrollBox1->Image1Extent().Width; }
  // The marker file Export would write for the markers present.
  QByteArray Exported() const {
    const QString path = dir.filePath(QStringLiteral("exported.txt"));
    form->Doc().ExportMarkers(QFile::encodeName(path).toStdString());
    return Contents(path);
  }
  CountsModel& Panel() const { return form->Session().Panel().Model(); }
  QString Cell(int row, int column) const { return Panel().data(Panel().index(row, column)).toString(); }

  QTemporaryDir dir;
  QString folder;
  test::ScriptedDialogs dialogs;
  test::RecordingMessages messages;
  std::unique_ptr<TForm1> form;
};

TEST_F(FolderSessionWindowTest, GoStandsBetweenViewAndHelpGreyedOutWithoutAFolder) {
  const QList<QAction*> bar = form->MainMenu1->actions();
  const qsizetype go = bar.indexOf(form->Go1->menuAction());
  ASSERT_GT(go, 0);
  EXPECT_EQ(bar[go - 1], form->View1->menuAction());
  ASSERT_LT(go + 1, bar.size());
  EXPECT_EQ(bar[go + 1], form->Help1->menuAction());
  EXPECT_EQ(form->Go1->title(), QStringLiteral("&Go"));

  const struct {
    QAction* action;
    const char* caption;
    const char* keys;
  } entries[] = {
      {form->GoOpenFolderItem, "Open &folder...", "Ctrl+Shift+O"},
      {form->GoNextItem, "&Next picture", "Ctrl+PgDown"},
      {form->GoPreviousItem, "&Previous picture", "Ctrl+PgUp"},
      {form->GoFirstItem, "F&irst picture", ""},
      {form->GoLastItem, "&Last picture", ""},
      {form->GoExportCountsItem, "Export &counts...", ""},
      {form->GoExportPointsItem, "Export &points...", ""},
  };
  QList<QAction*> items;
  for (QAction* a : form->Go1->actions())
    if (!a->isSeparator()) items << a;
  ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(entries)));
  const QFontMetrics metrics(form->StatusBar->font());
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    const auto& e = entries[i];
    EXPECT_EQ(items[static_cast<qsizetype>(i)], e.action) << e.caption;
    EXPECT_EQ(e.action->text(), QString::fromLatin1(e.caption));
    EXPECT_EQ(e.action->shortcut(), QKeySequence(QString::fromLatin1(e.keys))) << e.caption;
    // A hint like every other entry's, short and long, fitting panel 0.
    const QString hint = e.action->data().toString();
    EXPECT_TRUE(hint.contains(QLatin1Char('|'))) << e.caption;
    EXPECT_LE(metrics.horizontalAdvance(LongHint(hint)), form->StatusBar->TextRect(0).width()) << e.caption;
    // Only Open folder can act without a folder.
    EXPECT_EQ(e.action->isEnabled(), e.action == form->GoOpenFolderItem) << e.caption;
  }
  // Without a folder the window is as before: no panel, its entry greyed.
  EXPECT_FALSE(form->Session().Panel().isVisible());
  EXPECT_FALSE(form->ViewCountsPanelItem->isEnabled());
  EXPECT_FALSE(form->ViewCountsPanelItem->isChecked());
  EXPECT_EQ(form->StatusBar->PanelWidth(0), form->width() - 250);

  // Highlighting an entry shows its long hint.
  form->Go1->popup(form->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Go1));
  EXPECT_EQ(form->StatusBar->PanelText(0), QStringLiteral("Folder related commands"));
  QTest::keyClick(form->Go1, Qt::Key_Down);
  EXPECT_EQ(form->StatusBar->PanelText(0), QStringLiteral("Count the pictures of a folder one after another"));
  form->Go1->close();
}

// Leaving a picture writes its marker file, byte for byte what Export writes;
// arriving reads it into the empty table; nothing is asked on the way.
TEST_F(FolderSessionWindowTest, NextAndPreviousWriteAndReadTheMarkerFiles) {
  Picture(QStringLiteral("img2.bmp"), 120);
  Picture(QStringLiteral("img10.bmp"), 130);
  Picture(QStringLiteral("img1.bmp"), 110);
  Text(QStringLiteral("notes.pdf"), "not a picture");
  Open(*form);
  ASSERT_TRUE(messages.shown.empty());
  EXPECT_EQ(Shown(), 110);  // natural order: img1, img2, img10
  EXPECT_EQ(form->windowTitle(), In(QStringLiteral("img1.bmp")) + QStringLiteral(" - Punctara"));
  EXPECT_TRUE(form->Session().Panel().isVisible());
  EXPECT_TRUE(form->ViewCountsPanelItem->isChecked());
  ASSERT_EQ(Panel().PictureCount(), 3);
  EXPECT_EQ(Cell(2, CountsModel::kName), QStringLiteral("img10.bmp"));
  EXPECT_FALSE(form->GoPreviousItem->isEnabled());
  EXPECT_TRUE(form->GoNextItem->isEnabled());

  form->Doc().AddMarker(MarkerClass::R, 10, 10);
  form->Doc().AddMarker(MarkerClass::K, 30, 20);
  const QByteArray first = Exported();
  form->GoNextItem->trigger();
  EXPECT_EQ(Shown(), 120);
  EXPECT_EQ(Markers().Count(), 0);
  EXPECT_EQ(Contents(In(QStringLiteral("img1.bmp.markers.txt"))), first);
  // A picture left unchanged gets no file.
  form->GoNextItem->trigger();
  EXPECT_EQ(Shown(), 130);
  EXPECT_FALSE(QFileInfo::exists(In(QStringLiteral("img2.bmp.markers.txt"))));
  EXPECT_FALSE(form->GoNextItem->isEnabled());

  form->GoFirstItem->trigger();
  EXPECT_EQ(Shown(), 110);
  EXPECT_EQ(Exported(), first);
  // Loaded as the picture's saved state: Undo does not take the file back,
  // only the steps of this run (the picture's own history came back).
  form->Doc().Undo();
  form->Doc().Undo();
  EXPECT_EQ(Markers().Count(), 0);
  EXPECT_FALSE(form->Doc().History().CanUndo());
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(dialogs.shown.empty());
}

// A picture that cannot be read is told once; Next goes on past it and later
// travel passes it without another word. Its row says so.
TEST_F(FolderSessionWindowTest, APictureThatFailsIsToldOnceAndGonePast) {
  Picture(QStringLiteral("a.bmp"), 110);
  Text(QStringLiteral("b.jpg"), "no JPEG at all");
  Picture(QStringLiteral("c.bmp"), 130);
  Open(*form);
  ASSERT_EQ(Shown(), 110);
  form->GoNextItem->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].Error);
  EXPECT_EQ(Shown(), 130);
  EXPECT_EQ(Cell(1, CountsModel::kVisited), QStringLiteral("could not be read"));
  form->GoPreviousItem->trigger();
  EXPECT_EQ(Shown(), 110);
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(form->Session().Session()->NextIndex(), std::optional<std::size_t>(2));
}

// A marker file that cannot be read gives the import's message and leaves
// the table empty; the file is not written over while nothing changes.
TEST_F(FolderSessionWindowTest, AMarkerFileThatFailsLeavesTheTableEmpty) {
  Picture(QStringLiteral("a.bmp"), 110);
  Picture(QStringLiteral("b.bmp"), 120);
  ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("b.bmp.markers.txt")));  // cannot be read as a file
  Open(*form);
  form->GoNextItem->trigger();
  EXPECT_EQ(Shown(), 120);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(Markers().Count(), 0);
  form->GoPreviousItem->trigger();
  EXPECT_TRUE(QFileInfo(In(QStringLiteral("b.bmp.markers.txt"))).isDir());
}

// The panel follows each change of the markers at once, the folder's totals
// with it, and knows the counts of pictures not yet visited from their files.
TEST_F(FolderSessionWindowTest, ThePanelFollowsTheMarkersAndTheFiles) {
  Picture(QStringLiteral("a.bmp"), 110);
  Picture(QStringLiteral("b.bmp"), 120);
  Text(QStringLiteral("b.bmp.markers.txt"), "; Color   X   Y\r\nG 1 1\r\nG 2 2\r\nB 3 3\r\n");
  Open(*form);
  // The unvisited picture's counts arrive from the background.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(1, CountsModel::kTotal) == QStringLiteral("3"); }, 5000));
  EXPECT_EQ(Cell(1, CountsModel::kFirstClass + 1), QStringLiteral("2"));
  EXPECT_EQ(Cell(1, CountsModel::kVisited), QString());
  EXPECT_EQ(Cell(0, CountsModel::kVisited), QStringLiteral("yes"));
  EXPECT_EQ(Panel().Current(), 0);

  form->Doc().AddMarker(MarkerClass::K, 5, 5);
  EXPECT_EQ(Cell(0, CountsModel::kFirstClass + 3), QStringLiteral("1"));
  EXPECT_EQ(Cell(2, CountsModel::kTotal), QStringLiteral("4"));  // the totals row
  form->Doc().ClearMarkers();
  EXPECT_EQ(Cell(2, CountsModel::kTotal), QStringLiteral("3"));

  // A click on a row goes there.
  QTableView* table = form->Session().Panel().Table();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualRect(Panel().index(1, CountsModel::kName)).center());
  EXPECT_EQ(Shown(), 120);
  EXPECT_EQ(Markers().Count(), 3);
  EXPECT_EQ(Panel().Current(), 1);

  // A picture that appears joins the panel on the next look at the folder,
  // made off the window's thread; one that goes leaves it.
  Picture(QStringLiteral("c.bmp"), 130);
  form->Session().RescanAhead();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Panel().PictureCount() == 3; }, 5000));
  EXPECT_EQ(Cell(2, CountsModel::kName), QStringLiteral("c.bmp"));
  ASSERT_TRUE(QFile::remove(In(QStringLiteral("a.bmp"))));
  form->Session().RescanAhead();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Panel().PictureCount() == 2; }, 5000));
  EXPECT_EQ(Cell(0, CountsModel::kName), QStringLiteral("b.bmp"));
  EXPECT_EQ(Panel().Current(), 0);

  // View > Counts panel hides and shows it; panel 0 follows the client width.
  form->ViewCountsPanelItem->trigger();
  EXPECT_FALSE(form->Session().Panel().isVisible());
  QCoreApplication::processEvents();
  EXPECT_EQ(form->StatusBar->PanelWidth(0), form->width() - 250);
  form->ViewCountsPanelItem->trigger();
  EXPECT_TRUE(form->Session().Panel().isVisible());
  QCoreApplication::processEvents();
  EXPECT_EQ(form->StatusBar->PanelWidth(0), form->centralWidget()->width() - 250);
}

// What a kill -9 leaves on disk: the markers written a second after each
// change and the picture open last. A window opened on that folder comes back
// to that picture with every marker file as it was.
TEST_F(FolderSessionWindowTest, ReopeningAfterAKillGoesToThePictureOpenLast) {
  Picture(QStringLiteral("a.bmp"), 110);
  Picture(QStringLiteral("b.bmp"), 120);
  Picture(QStringLiteral("c.bmp"), 130);
  Open(*form);
  form->Doc().AddMarker(MarkerClass::R, 10, 10);
  form->GoNextItem->trigger();
  form->Doc().AddMarker(MarkerClass::B, 20, 20);
  form->Doc().AddMarker(MarkerClass::B, 40, 30);
  const QByteArray second = Exported();
  // No Next, no Exit: the write comes from the timer alone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Contents(In(QStringLiteral("b.bmp.markers.txt"))) == second; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Contents(In(QStringLiteral(".punctara-folder"))).contains("\nlast=b.bmp\n"); }, 5000));

  // The folder as the killed process left it, copied before this window ends.
  const QString crashed = dir.filePath(QStringLiteral("crashed"));
  ASSERT_TRUE(QDir().mkpath(crashed));
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    ASSERT_TRUE(QFile::copy(In(name), QDir(crashed).filePath(name))) << name.toStdString();
  form.reset();
  folder = crashed;
  form = MakeForm();
  Open(*form);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(Shown(), 120);
  EXPECT_EQ(Exported(), second);
  EXPECT_EQ(Panel().Current(), 1);
  EXPECT_EQ(Cell(0, CountsModel::kVisited), QStringLiteral("yes"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(0, CountsModel::kTotal) == QStringLiteral("1"); }, 5000));
}

// Export counts from the window gives what the folder's files give the batch
// tool, byte for byte, once the markers shown are written.
TEST_F(FolderSessionWindowTest, ExportCountsMatchesTheSheetOfTheFolderFiles) {
  Picture(QStringLiteral("a.bmp"), 110);
  Picture(QStringLiteral("b,1.bmp"), 120);  // a name the CSV quotes
  Text(QStringLiteral("b,1.bmp.markers.txt"), "; Color   X   Y\r\nK 1 1\r\n");
  Open(*form);
  form->Doc().AddMarker(MarkerClass::R, 10, 10);
  const QString sheet = dir.filePath(QStringLiteral("counts.csv"));
  dialogs.Accept(sheet);
  form->GoExportCountsItem->trigger();
  ASSERT_TRUE(messages.shown.empty());
  form->Session().Finish();
  const QString fromFiles = dir.filePath(QStringLiteral("batch.csv"));
  const FolderSheets sheets(QFile::encodeName(folder).toStdString());
  WriteSheetFile(QFile::encodeName(fromFiles).toStdString(),
                 [&](const CsvOutput& output) { WriteCountsCsv(sheets.Source(), output); });
  EXPECT_EQ(Contents(sheet), Contents(fromFiles));
  EXPECT_TRUE(
      Contents(sheet).startsWith("image,R,G,B,K,total,visited\r\na.bmp,1,0,0,0,1,yes\r\n\"b,1.bmp\",0,0,0,1,1,no"))
      << Contents(sheet).toStdString();
}

// Open image of a picture of its own ends the session, writing its markers
// first; it writes nothing beside the picture it opens.
TEST_F(FolderSessionWindowTest, OpenImageEndsTheSessionAfterWritingItsMarkers) {
  Picture(QStringLiteral("a.bmp"), 110);
  Picture(QStringLiteral("b.bmp"), 120);
  Open(*form);
  form->Doc().AddMarker(MarkerClass::G, 10, 10);
  const QByteArray counted = Exported();
  const QString other = dir.filePath(QStringLiteral("other.bmp"));
  WriteBmpFile(QFile::encodeName(other).toStdString(), Bitmap::Filled(90, 40, 24, 0));
  form->RunCommand([&] { form->OpenImageFile(other); });
  EXPECT_EQ(Shown(), 90);
  EXPECT_EQ(Contents(In(QStringLiteral("a.bmp.markers.txt"))), counted);
  EXPECT_FALSE(form->Session().Active());
  EXPECT_FALSE(form->Session().Panel().isVisible());
  EXPECT_FALSE(form->GoNextItem->isEnabled());
  form->Doc().AddMarker(MarkerClass::G, 20, 20);
  form.reset();
  EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral(".markers.txt")));
  EXPECT_EQ(Contents(In(QStringLiteral("a.bmp.markers.txt"))), counted);
}

// A second window on a folder another window holds shows it read-only, says
// so in panel 0, and writes nothing over the first window's markers.
TEST_F(FolderSessionWindowTest, ASecondWindowOnTheFolderWritesNothing) {
  Picture(QStringLiteral("a.bmp"), 110);
  Picture(QStringLiteral("b.bmp"), 120);
  Open(*form);
  EXPECT_EQ(form->StatusBar->PanelText(0), QString());
  form->Doc().AddMarker(MarkerClass::R, 10, 10);
  form->GoNextItem->trigger();
  // The marker file is written on the session's writer thread.
  form->Session().Session()->Flush();
  const QByteArray first = Contents(In(QStringLiteral("a.bmp.markers.txt")));
  ASSERT_FALSE(first.isEmpty());

  std::unique_ptr<TForm1> second = MakeForm();
  Open(*second);
  EXPECT_TRUE(second->Session().Session()->ReadOnly());
  const QString notice = second->StatusBar->PanelText(0);
  EXPECT_TRUE(notice.contains(QStringLiteral("read-only"))) << notice.toStdString();
  EXPECT_EQ(second->StatusBar->toolTip(), notice);
  second->GoFirstItem->trigger();
  second->Doc().AddMarker(MarkerClass::K, 30, 30);
  second->GoNextItem->trigger();
  second.reset();
  EXPECT_EQ(Contents(In(QStringLiteral("a.bmp.markers.txt"))), first);
  EXPECT_TRUE(messages.shown.empty());
}

// The menu's keys move on wherever the focus is, the counts panel's table too.
TEST_F(FolderSessionWindowTest, NextAndPreviousKeysWorkFromThePanel) {
  Picture(QStringLiteral("a.bmp"), 110);
  Picture(QStringLiteral("b.bmp"), 120);
  Open(*form);
  QTableView* table = form->Session().Panel().Table();
  table->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(table, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(Shown(), 120);
  QTest::keyClick(table, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(Shown(), 110);
}

// A folder without pictures says so and changes nothing.
TEST_F(FolderSessionWindowTest, AFolderWithoutPicturesChangesNothing) {
  Text(QStringLiteral("notes.txt"), "nothing to count");
  Open(*form);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].Error);
  EXPECT_FALSE(form->Session().Active());
  EXPECT_FALSE(form->Session().Panel().isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("[Empty] - Punctara"));
}

}  // namespace
}  // namespace punctara

namespace punctara {
namespace {

// A look picked and a display kept for every picture while a folder is
// counted are the folder's: they come back with it, wherever the folder goes,
// and the user's own come back when it closes.
TEST_F(FolderSessionWindowTest, TheFoldersLookAndKeptDisplayComeBackWithItAndLeaveWithIt) {
  form->ViewStyleStandardItem->trigger();  // the user's own look, outside any folder
  Picture(QStringLiteral("a.bmp"), 110);
  Open(*form);
  form->ViewStyleContrastItem->trigger();
  DisplayMapping shown;
  shown.Kind = DisplayMapping::Points::Fixed;
  shown.Black = 10;
  shown.White = 200;
  form->Doc().SetDisplayKept(true);
  form->RunCommand([&] { form->Doc().SetDisplay(shown); });
  form.reset();
  const QByteArray state = Contents(In(QStringLiteral(".punctara-folder")));
  EXPECT_TRUE(state.contains("look.style=contrast")) << state.toStdString();
  EXPECT_TRUE(state.contains("display.kept=yes")) << state.toStdString();

  // The user's settings hold the contrast style too now; put the standard
  // look back there, as another folder or run would.
  form = MakeForm();
  form->ViewStyleStandardItem->trigger();
  form->Doc().SetDisplayKept(false);
  form->RunCommand([&] { form->Doc().SetDisplay({}); });
  Open(*form);
  EXPECT_EQ(form->Doc().Look().Style, MarkerStyle::Contrast);
  EXPECT_TRUE(form->ViewStyleContrastItem->isChecked());
  EXPECT_TRUE(form->Doc().DisplayKept());
  EXPECT_EQ(form->Doc().Display().ToText(), shown.ToText());

  Picture(QStringLiteral("elsewhere.bmp"), 90);
  const QString other = dir.filePath(QStringLiteral("elsewhere.bmp"));
  QFile::copy(In(QStringLiteral("elsewhere.bmp")), other);
  form->RunCommand([&] { form->OpenImageFile(other); });
  EXPECT_FALSE(form->Session().Active());
  EXPECT_EQ(form->Doc().Look().Style, MarkerStyle::Standard);
  EXPECT_TRUE(form->ViewStyleStandardItem->isChecked());
  EXPECT_FALSE(form->Doc().DisplayKept());
}

}  // namespace
}  // namespace punctara

namespace punctara {
namespace {

// A folder's pictures open on Open image's road: the size, the table and the
// picture's saved markers at once, the rows as they arrive, and a picture
// still arriving when the user moves on gives way without its rows or its
// markers reaching the next one.
TEST_F(FolderSessionWindowTest, PicturesArriveAsOpenImageShowsThemAndGiveWayWhenLeft) {
  const Bitmap tall = Bitmap::Filled(1500, 2400, 24, 0x336699);
  for (const char* name : {"a.png", "b.png", "c.png"})
    WritePngFile(QFile::encodeName(In(QLatin1String(name))).toStdString(), tall, {}, nullptr);
  Text(QStringLiteral("b.png.markers.txt"), "Class X Y\r\nG 10 20\r\n");
  Open(*form);
  form->Arriving().WaitWhole(nullptr);
  form->Doc().AddMarker(MarkerClass::R, 5, 5);

  form->GoNextItem->trigger();
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Height, 2400);  // the size at once
  EXPECT_EQ(form->Doc().Markers().Count(), 1);               // b's own marker, not a's
  EXPECT_EQ(form->Doc().Markers().Counter(MarkerClass::G), 1);
  // Moving on while b may still arrive: c takes its place whole.
  form->GoNextItem->trigger();
  form->Arriving().WaitWhole(nullptr);
  EXPECT_FALSE(form->Arriving().Arriving());
  EXPECT_EQ(form->Doc().ImageName(), QFile::encodeName(In(QStringLiteral("c.png"))).toStdString());
  EXPECT_EQ(form->Doc().Markers().Count(), 0);
  EXPECT_EQ(form->Doc().Image1Picture().Peek().Height(), 2400);
  EXPECT_EQ(form->Doc().Image1Picture().Peek().PixelColour(1499, 2399), 0x336699u);
  EXPECT_TRUE(messages.shown.empty());

  form->GoFirstItem->trigger();
  form->Session().Session()->Flush();
  EXPECT_TRUE(Contents(In(QStringLiteral("a.png.markers.txt"))).contains("R 5 5"));
  EXPECT_TRUE(Contents(In(QStringLiteral("b.png.markers.txt"))).contains("G 10 20"));
  EXPECT_FALSE(QFileInfo::exists(In(QStringLiteral("c.png.markers.txt"))));
}

}  // namespace
}  // namespace punctara
