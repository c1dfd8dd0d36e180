// Open image in the window while the picture's rows still arrive: commands
// that read every pixel wait for them, and a second open replaces the first
// cleanly.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "ArrivingPicture.h"
#include "QtApp.h"
#include "ScrollBox.h"
#include "UiTestDoubles.h"
#include "Unit1.h"
#include "common/Error.h"
#include "common/FileDescriptor.h"
#include "common/FileIo.h"
#include "image/BmpReader.h"
#include "image/JpegReader.h"
#include "image/JpegWriter.h"
#include "image/PngWriter.h"
#include "support/FormDocument.h"
#include "support/PatternPicture.h"

namespace punctara {
namespace {

// Each test writes a picture into a temporary folder, opens it in a real window whose dialogs and
// messages are test doubles, and checks what the document, the shown picture and the saved files
// hold. An open returns while rows may still be outstanding. A command that needs the whole
// picture, a call to WaitWhole or the event loop then brings in the rest, and Arriving() tells
// whether that is done. Tests that depend on unfinished loading assert it right after the open.
class ArrivingPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget, so the window is built here rather
    // than as a plain member.
    test::EnsureQApp();
    form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override { form.reset(); }

  std::string Path(const char* name) const {
    return QFile::encodeName(dir.filePath(QLatin1String(name))).toStdString();
  }

  // The window is handed the dialogs and messages when it is built, so they are declared before it
  // and outlive it.
  QTemporaryDir dir;
  test::ScriptedDialogs dialogs;
  test::RecordingMessages messages;
  std::unique_ptr<TForm1> form;
};

TEST_F(ArrivingPictureTest, SaveImageWhileRowsArriveWaitsAndWritesTheWholePicture) {
  // Large enough that the save starts while rows still arrive.
  const Bitmap source = test::PatternPicture(1500, 2400);
  const std::string png = Path("tall.png");
  WritePngFile(png, source, {}, nullptr);
  form->OpenImageFile(QString::fromStdString(png));
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Height, 2400);  // the size at once
  // Had all rows come in already, the save below would have nothing to wait for and the test would
  // prove nothing.
  ASSERT_TRUE(form->Arriving().Arriving());
  const std::string saved = Path("saved.bmp");
  // The answer is queued first because trigger() runs the save, file dialog included, before it
  // returns.
  dialogs.Accept(QString::fromStdString(saved));
  form->FileSaveBitmapItem->trigger();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(form->Arriving().Arriving());
  const Bitmap back = ReadBmpFile(saved);
  ASSERT_EQ(back.Height(), source.Height());
  // Samples 25 rows of 116 pixels, 2900 in place of 3.6 million. BMP and PNG keep colours exactly,
  // so equality can be demanded.
  for (std::int32_t y = 0; y < source.Height(); y += 97)
    for (std::int32_t x = 0; x < source.Width(); x += 13)
      ASSERT_EQ(back.PixelColour(x, y), source.PixelColour(x, y)) << x << "," << y;
}

TEST_F(ArrivingPictureTest, ASecondOpenCancelsTheFirstAndItsUndoGoesBackPastBoth) {
  Markers().AddMarker(MarkerClass::G, 40, 40);
  const std::string first = Path("first.jpg");
  WriteJpegFile(first, test::PatternPicture(3000, 3000), {}, nullptr);
  const std::string second = Path("second.png");
  WritePngFile(second, Bitmap::Filled(50, 40, 24, 0x204060), {}, nullptr);

  form->OpenImageFile(QString::fromStdString(first));
  ASSERT_TRUE(form->Arriving().Arriving());
  form->OpenImageFile(QString::fromStdString(second));
  form->Arriving().WaitWhole(nullptr);
  for (int i = 0; i < 20; ++i) QTest::qWait(1);  // what the cancelled decoder still posts
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(form->Doc().ImageName(), second);
  EXPECT_EQ(form->windowTitle(), QString::fromStdString(second) + QStringLiteral(" - Punctara"));
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, 50);
  EXPECT_EQ(form->Image1Picture().Peek().PixelColour(10, 10), 0x204060u);
  // The first open left nothing behind: one undo brings the marker back.
  form->EditUndoItem->trigger();
  // The marker went straight into the table, so the two opens together account for the single undo
  // step.
  EXPECT_EQ(Markers().Count(), 1);
  EXPECT_FALSE(form->Doc().History().CanUndo());
}

TEST_F(ArrivingPictureTest, APictureDecodedAheadIsShownOnTheSameRoad) {
  Markers().AddMarker(MarkerClass::R, 5, 5);
  const std::string next = Path("next.png");
  WritePngFile(next, Bitmap::Filled(70, 30, 24, 0x0A0B0C), {}, nullptr);
  // Starting on a file that does not exist does not throw here; the error comes out when the
  // result is shown.
  ArrivingPicture::Ahead missing = form->Arriving().StartAhead(Path("gone.jpg"), 100);
  ArrivingPicture::Ahead ahead = form->Arriving().StartAhead(next, 100);
  // Nothing shows until it is asked for; a failure then changes nothing.
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, 625);
  // The failing picture goes first, while the marker is still there to show that nothing was
  // cleared.
  EXPECT_THROW(form->Arriving().Show(std::move(missing)), Error);
  EXPECT_EQ(Markers().Count(), 1);
  form->Arriving().Show(std::move(ahead));
  form->Arriving().WaitWhole(nullptr);
  EXPECT_EQ(form->Doc().ImageName(), next);
  EXPECT_EQ(form->ScrollBox1->Image1Extent().Width, 70);
  EXPECT_EQ(form->Image1Picture().Peek().PixelColour(3, 3), 0x0A0B0Cu);
  EXPECT_EQ(Markers().Count(), 0);
}

TEST_F(ArrivingPictureTest, TheEventLoopAloneTakesTheRowsInAndFinishesTheOpen) {
  // Only the window's own event loop runs: every batch of rows, the ones
  // spaced out a frame apart and the end, must reach the document by itself.
  const Bitmap source = test::PatternPicture(400, 3000);
  const std::string jpeg = Path("tall.jpg");
  WriteJpegFile(jpeg, source, {}, nullptr);
  // JPEG changes colours, so the window is compared with a direct decode of the same file, not
  // with the source pattern.
  Bitmap decoded;
  {
    std::uint64_t size = 0;
    const FileDescriptor file(OpenWholeFile(jpeg, size));
    decoded = DecodeJpegFile(file.Fd());
  }
  form->OpenImageFile(QString::fromStdString(jpeg));
  ASSERT_TRUE(form->Arriving().Arriving());
  std::vector<std::int32_t> heights;
  QElapsedTimer clock;
  clock.start();
  // The time limit turns an open that never ends into a failed assertion below instead of a
  // hanging test.
  while (form->Arriving().Arriving() && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const std::int32_t rows = form->Image1Picture().Peek().Height();
    // Keeps a height only when it differs from the last one, so the sorted check below fails if
    // the picture ever shrinks while loading.
    if (heights.empty() || heights.back() != rows) heights.push_back(rows);
  }
  ASSERT_FALSE(form->Arriving().Arriving()) << "the open never finished";
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
  const Bitmap& shown = form->Image1Picture().Peek();
  ASSERT_EQ(shown.Height(), 3000);
  for (std::int32_t y = 0; y < shown.Height(); y += 61)
    for (std::int32_t x = 0; x < shown.Width(); x += 17)
      ASSERT_EQ(shown.PixelColour(x, y), decoded.PixelColour(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace punctara
