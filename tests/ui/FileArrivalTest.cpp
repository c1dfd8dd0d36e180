// Files that reach the window without a dialog: the command line's image and
// marker files, and files dropped on the window (through Qt's drop events).
#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ABOUT.h"
#include "ArrivingPicture.h"
#include "DropFiles.h"
#include "OpenFileSet.h"
#include "ProgramIcon.h"
#include "QtApp.h"
#include "ScrollBox.h"
#include "SessionControl.h"
#include "SpinEdit.h"
#include "UiTestDoubles.h"
#include "Unit1.h"
#include "image/BmpWriter.h"
#include "image/ImageFormat.h"
#include "image/PngWriter.h"
#include "image/TiffWriter.h"
#include "support/FormDocument.h"

namespace punctara {
namespace {

// Brings files to the window by the two ways that skip the dialogs and checks what opens. Drop
// sends Qt's drag and drop events straight to a widget, with the DropHandler that SetUp creates
// for the form to take or refuse them; OpenFileSet is called directly for the command line.
// PlanDrop, which turns dropped URLs and the Shift state into a FileSet or a refusal, is also
// tried alone. The helpers write real files into the temporary directory, and the message double
// records the error boxes a test expects or rules out.
class FileArrivalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQApp();
    form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    new DropHandler(*form);
    form->show();
    // Exposure is enough: no test here relies on the keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override { form.reset(); }

  QString Path(const QString& name) const { return dir.filePath(name); }
  // One colour all over, so a single pixel tells which file it came from.
  QString Bmp(const QString& name, int width, int height, Colour colour = 0x808080) const {
    WriteBmpFile(QFile::encodeName(Path(name)).toStdString(), Bitmap::Filled(width, height, 24, colour));
    return Path(name);
  }
  // The file is closed when the helper returns, so its bytes are written out before the path is
  // used. Empty content makes an empty file.
  QString Text(const QString& name, const QByteArray& content) const {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return Path(name);
  }
  // The state of a window in which nothing was opened, its empty picture being 625 by 385.
  void ExpectStartState() const {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("[Empty] - Punctara"));
    EXPECT_EQ(Markers().Count(), 0);
    EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, 625);
    EXPECT_EQ(form->ScrollBox1->Image1Extent().Height, 385);
    EXPECT_EQ(form->CounterR->text(), QStringLiteral("0"));
  }

  // Sends a drag over `target` and, when the window takes it, the drop; then
  // lets the queued opening run. Returns whether the drag was accepted.
  bool Drop(const QStringList& files, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
            Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction, QWidget* target = nullptr,
            Qt::DropAction* chosen = nullptr) {
    if (!target) target = form->ScrollBox1->viewport();
    // Lives on the stack, since sendEvent returns only after the event is handled. The opening
    // runs later, so the handler must take the paths out of it during the drop.
    QMimeData data;
    QList<QUrl> urls;
    // A name with :// in it is passed on as the URL it is, which lets a test drop something
    // remote; a plain path becomes a file URL.
    for (const QString& f : files) urls << (f.contains(QLatin1String("://")) ? QUrl(f) : QUrl::fromLocalFile(f));
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, offered, &data, Qt::NoButton, modifiers);
    QApplication::sendEvent(target, &enter);
    // Qt hands a drag that a control refuses on to its parents, the window last.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, offered, &data, Qt::NoButton, modifiers);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    if (chosen) *chosen = drop.dropAction();
    QCoreApplication::processEvents();
    return true;
  }

  QTemporaryDir dir;
  test::ScriptedDialogs dialogs;
  test::RecordingMessages messages;
  std::unique_ptr<TForm1> form;
};

TEST_F(FileArrivalTest, CommandLineFilesOpenTheImageThenImportEachMarkerFileInOrder) {
  const QString image = Bmp(QStringLiteral("photo.bmp"), 200, 100);
  const QString first = Text(QStringLiteral("a.txt"), "R 10 20\r\n");
  const QString second = Text(QStringLiteral("b.txt"), "B 30 40\nK 50 60\n");
  Markers().AddMarker(MarkerClass::G, 5, 5);  // an image open clears what was there
  // The list names b before a, so the result shows that its order counts and not the names: B and
  // K come from the first file, R from the second.
  EXPECT_TRUE(OpenFileSet(*form, {image, {}, {second, first}}));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(form->windowTitle(), image + QStringLiteral(" - Punctara"));
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, 200);
  ASSERT_EQ(Markers().Count(), 3);
  EXPECT_EQ(Markers().At(1).FillColour, ClassColour(MarkerClass::B));
  EXPECT_EQ(Markers().At(2).FillColour, ClassColour(MarkerClass::K));
  EXPECT_EQ(Markers().At(3).FillColour, ClassColour(MarkerClass::R));
  EXPECT_EQ(form->CounterK->text(), QStringLiteral("1"));
  EXPECT_EQ(form->CounterG->text(), QStringLiteral("0"));
  // The dialogs offer what was opened, as if it had been chosen in them.
  EXPECT_EQ(form->OpenPictureDialog.FileName, image);
  EXPECT_EQ(form->OpenDialog.FileName, first);
}

TEST_F(FileArrivalTest, AnImageThatFailsShowsItsBoxAndLeavesTheStartState) {
  // Zero bytes, under a name that is accepted as an image.
  const QString broken = Text(QStringLiteral("broken.jpg"), QByteArray());
  const QString markers = Text(QStringLiteral("m.txt"), "R 10 20\r\n");
  // The image comes first and its failure ends the run, so the R marker in the list is not
  // imported.
  EXPECT_FALSE(OpenFileSet(*form, {broken, {}, {markers}}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].Error);
  EXPECT_EQ(messages.shown[0].Caption, QStringLiteral("Punctara"));
  EXPECT_EQ(messages.shown[0].Text, QStringLiteral("JPEG error #41."));
  ExpectStartState();

  // A missing marker file: its box, and the files after it are not read.
  messages.shown.clear();
  const QString image = Bmp(QStringLiteral("ok.bmp"), 50, 50);
  // The first file gives one marker and the second is missing. Had the third, the same file again,
  // been read, the count would be 2.
  EXPECT_FALSE(OpenFileSet(*form, {image, {}, {markers, Path(QStringLiteral("gone.txt")), markers}}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].Text, QStringLiteral("File not found."));
  EXPECT_EQ(Markers().Count(), 1);
}

TEST_F(FileArrivalTest, DropsPlanOnlyLocalImagesMarkerFilesAndShiftedBitmaps) {
  struct Case {
    const char* name;
    QStringList files;
    bool shift;
    bool accepted;
    QString image, mask;
    QStringList markers;
  };
  const Case cases[] = {
      {"one image", {"/p/a.JPG"}, false, true, "/p/a.JPG", {}, {}},
      {"image and markers",
       {"/p/1.txt", "/p/a.bmp", "/p/2.txt"},
       false,
       true,
       "/p/a.bmp",
       {},
       {"/p/1.txt", "/p/2.txt"}},
      {"markers alone", {"/p/1.TXT"}, false, true, {}, {}, {"/p/1.TXT"}},
      {"bitmap with shift is a mask", {"/p/m.bmp"}, true, true, {}, "/p/m.bmp", {}},
      {"two images", {"/p/a.jpg", "/p/b.jpeg"}, false, false, {}, {}, {}},
      {"another kind among them", {"/p/a.jpg", "/p/notes.pdf"}, false, false, {}, {}, {}},
      {"a jpeg with shift", {"/p/a.jpg"}, true, false, {}, {}, {}},
      {"two masks", {"/p/m.bmp", "/p/n.bmp"}, true, false, {}, {}, {}},
      {"remote file", {"https://example.org/a.jpg"}, false, false, {}, {}, {}},
      {"a folder", {"/p/"}, false, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    QList<QUrl> urls;
    for (const QString& f : c.files) urls << (f.startsWith('/') ? QUrl::fromLocalFile(f) : QUrl(f));
    // The files of these rows need not exist, as their names decide. A folder is different: /p/ is
    // refused here, while the next test has one on disk accepted.
    const std::optional<FileSet> plan = PlanDrop(urls, c.shift);
    ASSERT_EQ(plan.has_value(), c.accepted) << c.name;
    if (!plan) continue;
    EXPECT_EQ(plan->Image, c.image) << c.name;
    EXPECT_EQ(plan->Mask, c.mask) << c.name;
    EXPECT_EQ(plan->MarkerFiles, c.markers) << c.name;
  }
}

// A folder dropped alone opens its session; beside files, or with Shift, it
// is refused.
TEST_F(FileArrivalTest, AFolderIsTakenAlone) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pictures")));
  const QString folder = Path(QStringLiteral("pictures"));
  const std::optional<FileSet> plan = PlanDrop({QUrl::fromLocalFile(folder)}, false);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->Folder, folder);
  EXPECT_TRUE(plan->Image.isEmpty());
  EXPECT_FALSE(PlanDrop({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(Path("m.txt"))}, false).has_value());
  EXPECT_FALSE(PlanDrop({QUrl::fromLocalFile(Path("a.jpg")), QUrl::fromLocalFile(folder)}, false).has_value());
  EXPECT_FALSE(PlanDrop({QUrl::fromLocalFile(folder)}, true).has_value());
}

// A folder dropped on the window, and one named on the command line, open
// its session on its first picture.
TEST_F(FileArrivalTest, ADroppedFolderOpensItsSession) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("plates")));
  // Written with b first: the width of 60 below then shows that the first picture by name is
  // opened, not the first one made.
  Bmp(QStringLiteral("plates/b.bmp"), 70, 20);
  Bmp(QStringLiteral("plates/a.bmp"), 60, 20);
  const QString folder = Path(QStringLiteral("plates"));
  ASSERT_TRUE(Drop({folder}));
  // Drop lets the events run once, which may be too early for the session's picture, so this waits
  // up to two seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->ScrollBox1->Image1Extent().Width == 60; }, 2000));
  EXPECT_TRUE(form->Session().Active());
  EXPECT_TRUE(messages.shown.empty());

  form.reset();
  // This window gets no DropHandler, which OpenFileSet does without.
  form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
  EXPECT_TRUE(OpenFileSet(*form, {{}, {}, {}, folder}));
  EXPECT_TRUE(form->Session().Active());
  EXPECT_EQ(form->OpenFolderDialog.FileName, folder);
}

// Every extension of a readable format is taken as the image in any case;
// a mask only as one of the formats laid as masks.
TEST_F(FileArrivalTest, DropsTakeEveryReadableExtensionOfTheFormatTable) {
  for (const ImageFormatEntry& format : ImageFormats()) {
    // The extensions bring their own dot, and both cases are tried: .bmp gives /p/a.bmp and
    // /p/A.BMP.
    for (std::string_view extension : format.Extensions) {
      for (const QString& name :
           {QStringLiteral("/p/a") + QString::fromLatin1(extension.data(), extension.size()),
            QStringLiteral("/p/A") + QString::fromLatin1(extension.data(), extension.size()).toUpper()}) {
        const std::optional<FileSet> plan = PlanDrop({QUrl::fromLocalFile(name)}, false);
        // The expectation comes from the table itself, so a format added there is covered here
        // too, and one that cannot be read must be refused.
        EXPECT_EQ(plan.has_value(), format.Readable) << name.toStdString();
        if (plan) {
          EXPECT_EQ(plan->Image, name);
        }
        EXPECT_EQ(PlanDrop({QUrl::fromLocalFile(name)}, true).has_value(), format.Mask) << name.toStdString();
      }
    }
  }
}

TEST_F(FileArrivalTest, DroppedPngAndTiffOpen) {
  // Both writers share one signature, so the loop can call either through a pointer. The
  // upper-case TIFF name checks that case does not matter on the way to opening.
  const struct {
    const char* name;
    void (*write)(const std::string&, const Bitmap&, const SafeFileSeam&, ProgressSink*);
  } cases[] = {{"drop.png", &WritePngFile}, {"drop.TIFF", &WriteTiffFile}};
  // Grows by 10 each round, 30 and then 40, so the second check cannot pass on the picture left
  // from the first.
  int width = 30;
  for (const auto& c : cases) {
    const QString path = Path(QString::fromLatin1(c.name));
    c.write(QFile::encodeName(path).toStdString(), Bitmap::Filled(width, 20, 24, 0x336699), {}, nullptr);
    ASSERT_TRUE(Drop({path})) << c.name;
    EXPECT_EQ(form->windowTitle(), path + QStringLiteral(" - Punctara"));
    EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, width);
    // A PNG's rows arrive in the background.
    form->Arriving().WaitWhole(nullptr);
    EXPECT_EQ(form->Image1Picture().Peek().PixelColour(3, 3), 0x336699u);
    EXPECT_TRUE(messages.shown.empty()) << c.name;
    width += 10;
  }
}

TEST_F(FileArrivalTest, DroppingAnImageThenMarkerFilesOpensAndImports) {
  const QString image = Bmp(QStringLiteral("drop.bmp"), 120, 80);
  Qt::DropAction chosen = Qt::IgnoreAction;
  ASSERT_TRUE(Drop({image}, Qt::NoModifier, Qt::CopyAction | Qt::MoveAction, nullptr, &chosen));
  // Never a move: the file manager would delete the file.
  EXPECT_EQ(chosen, Qt::CopyAction);
  EXPECT_EQ(form->windowTitle(), image + QStringLiteral(" - Punctara"));
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, 120);

  const QString a = Text(QStringLiteral("a.txt"), "G 1 1\n");
  const QString b = Text(QStringLiteral("b.txt"), "K 2 2\nB 3 3\n");
  // Dropped on the size field, which would otherwise take the paths as text.
  const QString sizeBefore = form->SizeSpinEdit->Editor()->text();
  // b comes first, giving K and B, then a with G, so G is third. The picture stays open, as no
  // image is in the drop.
  ASSERT_TRUE(Drop({b, a}, Qt::NoModifier, Qt::CopyAction, form->SizeSpinEdit->Editor()));
  EXPECT_EQ(form->SizeSpinEdit->Editor()->text(), sizeBefore);
  ASSERT_EQ(Markers().Count(), 3);
  EXPECT_EQ(Markers().At(1).FillColour, ClassColour(MarkerClass::K));
  EXPECT_EQ(Markers().At(3).FillColour, ClassColour(MarkerClass::G));
  EXPECT_EQ(form->windowTitle(), image + QStringLiteral(" - Punctara"));
  EXPECT_TRUE(messages.shown.empty());

  // Only a move offered: refused rather than let the file be taken away.
  EXPECT_FALSE(Drop({a}, Qt::NoModifier, Qt::MoveAction));
  EXPECT_EQ(Markers().Count(), 3);
}

TEST_F(FileArrivalTest, ShiftDropLaysAMaskAndOtherDropsAreRefused) {
  const QString image = Bmp(QStringLiteral("base.bmp"), 40, 40);
  ASSERT_TRUE(Drop({image}));
  const QString mask = Bmp(QStringLiteral("mask.bmp"), 10, 10, 0x0000FF);
  // The 10 by 10 mask covers only a corner of the 40 by 40 picture: the pixel at 5 5 takes its
  // colour, the one at 20 20 keeps the base grey.
  ASSERT_TRUE(Drop({mask}, Qt::ShiftModifier));
  EXPECT_EQ(form->Image1Picture().Peek().PixelColour(5, 5), 0x0000FFu);
  EXPECT_EQ(form->Image1Picture().Peek().PixelColour(20, 20), 0x808080u);
  // Laying a mask is not an opening: the title keeps the base picture's name.
  EXPECT_EQ(form->windowTitle(), image + QStringLiteral(" - Punctara"));

  // In turn: a kind that is not opened, two images at once, and a JPEG with Shift, which is not a
  // mask format. The refusal comes at the drag, so no box is shown.
  EXPECT_FALSE(Drop({Path(QStringLiteral("notes.pdf"))}));
  EXPECT_FALSE(Drop({image, mask}));
  EXPECT_FALSE(Drop({Path(QStringLiteral("photo.jpg"))}, Qt::ShiftModifier));
  EXPECT_EQ(form->windowTitle(), image + QStringLiteral(" - Punctara"));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FileArrivalTest, ADroppedFileThatFailsShowsTheSameBoxAsTheMenu) {
  // The two letters a bitmap begins with and nothing after them. The drag is judged by the name
  // and taken; the failure comes out when the file is read.
  const QString broken = Text(QStringLiteral("broken.bmp"), "BM");
  ASSERT_TRUE(Drop({broken}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].Error);
  EXPECT_EQ(messages.shown[0].Text, QStringLiteral("Stream read error."));
  ExpectStartState();
  dialogs.Accept(broken);
  form->FileOpenItem->trigger();
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].Caption, messages.shown[0].Caption);
  EXPECT_EQ(messages.shown[1].Text, messages.shown[0].Text);
}

TEST_F(FileArrivalTest, DropsAreRefusedWhileADialogIsUp) {
  const QString image = Bmp(QStringLiteral("later.bmp"), 30, 30);
  // Starts as true, so the check fails if the timer's callback does not run.
  bool accepted = true;
  // HelpAbout1Execute does not return while the box is up, so the drop has to come from a timer
  // that fires in the box's own event loop. The click on OK then ends that loop; without it the
  // test would hang.
  QTimer::singleShot(0, [&] {
    accepted = Drop({image});
    AboutBox->OKButton->click();
  });
  AboutBox = new TAboutBox(form.get());
  form->HelpAbout1Execute();
  EXPECT_FALSE(accepted);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("[Empty] - Punctara"));
}

TEST(ProgramIconTest, TheBuiltInIconHasEveryRenderedSize) {
  test::EnsureQApp();
  const QIcon icon = BundledProgramIcon();
  ASSERT_FALSE(icon.isNull());
  // QIcon scales a bitmap down for a smaller size but not up, so a 256 pixmap comes out in full
  // only if the icon holds an image at least that large.
  for (int size : {16, 32, 48, 256}) EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
  EXPECT_FALSE(ProgramIcon().isNull());
}

}  // namespace
}  // namespace punctara
