// Widget tests of View > Adjust display on the offscreen platform, on a dim
// 16-bit picture (background 100, a cell of 1000, one hot pixel of 65535):
// the readout's stored values, the tool window's controls reaching the view,
// Auto and Reset, and a mapping kept for every picture and in the settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "DisplaySettings.h"
#include "DisplayWindow.h"
#include "PanelStatusBar.h"
#include "QtApp.h"
#include "ScrollBox.h"
#include "UiTestDoubles.h"
#include "Unit1.h"
#include "support/DimCells.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

class DisplayWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQApp();
    StoreDisplayChoice({});
    path = dir.filePath(QStringLiteral("cells.tif"));
    test::WriteBytes(QFile::encodeName(path).toStdString(), test::EncodeTiff({test::DimCellsTiff()}));
    Open();
  }
  void TearDown() override {
    form.reset();
    StoreDisplayChoice({});
  }
  void Open() {
    form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->OpenImageFile(path);
  }
  DisplayWindow& Tool() {
    form->ViewAdjustDisplayItem->trigger();
    EXPECT_NE(form->DisplayWindow1, nullptr);
    return *form->DisplayWindow1;
  }
  // The grey shown at an image point (the view is at 100 %, the image at the origin).
  int ShownGrey(int x, int y) const { return qRed(form->ScrollBox1->viewport()->grab().toImage().pixel(x, y)); }
  QString Panel(int i) const { return form->StatusBar->PanelText(i); }

  QTemporaryDir dir;
  QString path;
  test::ScriptedDialogs dialogs;
  test::RecordingMessages messages;
  std::unique_ptr<TForm1> form;
};

TEST_F(DisplayWindowTest, TheReadoutGivesTheStoredValuesAndTheCellShowsByDefault) {
  const struct {
    QPoint at;
    const char* g;
  } points[] = {{{25, 25}, "G: 1000"}, {{1, 1}, "G: 100"}, {{4, 3}, "G: 65535"}};
  for (const auto& p : points) {
    QTest::mouseMove(form->ScrollBox1->viewport(), p.at);
    EXPECT_EQ(Panel(2), QString::fromLatin1(p.g));
  }
  EXPECT_EQ(Panel(1), QStringLiteral("R: 65535"));
  EXPECT_EQ(ShownGrey(25, 25), 255);
  EXPECT_EQ(ShownGrey(1, 1), 0);
}

TEST_F(DisplayWindowTest, TheToolWindowSitsBesideTheMainOneAndEveryChangeRepaintsAtOnce) {
  DisplayWindow& tool = Tool();
  EXPECT_TRUE(tool.isVisible());
  EXPECT_FALSE(tool.isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_GT(tool.x(), form->frameGeometry().right());
  EXPECT_TRUE(tool.UnitsLabel->text().startsWith(QStringLiteral("16-bit")));
  EXPECT_EQ(tool.BlackField->value(), 100);
  EXPECT_EQ(tool.WhiteField->value(), 1000);
  EXPECT_EQ(tool.WhiteSlider->maximum(), 65535);

  tool.WhiteField->setValue(3000);
  EXPECT_EQ(form->Doc().Display(), DisplayMapping::Fixed(100, 3000));
  EXPECT_EQ(tool.WhiteSlider->value(), 3000);
  EXPECT_EQ(ShownGrey(25, 25), ShownLevel(1000, {100, 3000, 1.0}));

  // A black point moved past the white one takes the white one with it.
  tool.BlackSlider->setValue(5000);
  EXPECT_EQ(form->Doc().ShownLevels(), (DisplayLevels{5000, 5001, 1.0}));
  EXPECT_EQ(ShownGrey(25, 25), 0);

  tool.BlackField->setValue(0);
  tool.WhiteField->setValue(2000);
  tool.GammaSlider->setValue(30);  // 10 ^ 0.3
  EXPECT_NEAR(form->Doc().Display().Gamma, 2.0, 0.01);
  EXPECT_NEAR(tool.GammaField->value(), 2.0, 0.01);
  EXPECT_NEAR(ShownGrey(25, 25), 180, 1);  // sqrt(1000 / 2000)

  // The view maps the stored samples: a white point above the read stretch
  // shows the hot pixel apart from the cells, at 100 % and zoomed in.
  tool.WhiteField->setValue(65535);
  const int cell = ShownLevel(1000, {0, 65535, form->Doc().Display().Gamma});
  EXPECT_EQ(ShownGrey(4, 3), 255);
  EXPECT_EQ(ShownGrey(25, 25), cell);
  form->ViewZoomInItem->trigger();
  const Zoom& zoom = form->ScrollBox1->CurrentZoom();
  ASSERT_GT(zoom.Numerator(), zoom.Denominator());
  const auto screen = [&](std::int64_t image) { return static_cast<int>(zoom.ScreenOf(image) + zoom.ScreenOf(1) / 2); };
  const QPoint scroll(form->ScrollBox1->horizontalScrollBar()->value(), form->ScrollBox1->verticalScrollBar()->value());
  EXPECT_EQ(ShownGrey(screen(4) - scroll.x(), screen(3) - scroll.y()), 255);
  EXPECT_EQ(ShownGrey(screen(25) - scroll.x(), screen(25) - scroll.y()), cell);
  form->ViewActualSizeItem->trigger();
  tool.WhiteField->setValue(2000);

  tool.ChannelBox->setCurrentIndex(2);
  EXPECT_EQ(form->Doc().Display().Channel, DisplayChannel::Green);

  tool.AutoButton->click();
  EXPECT_EQ(form->Doc().Display().Kind, DisplayMapping::Points::Auto);
  EXPECT_EQ(form->Doc().Display().Channel, DisplayChannel::Green);
  EXPECT_EQ(tool.BlackField->value(), 100);
  EXPECT_EQ(tool.WhiteField->value(), 1000);
  EXPECT_DOUBLE_EQ(tool.GammaField->value(), 1.0);
  EXPECT_EQ(ShownGrey(25, 25), 255);

  tool.ChannelBox->setCurrentIndex(0);
  tool.ResetButton->click();
  EXPECT_EQ(form->Doc().Display(), DisplayMapping{});
  EXPECT_EQ(form->Doc().ShownTable(), nullptr);

  // Another picture brings the default back and the window follows it.
  tool.WhiteField->setValue(4000);
  form->OpenImageFile(path);
  EXPECT_EQ(form->Doc().Display(), DisplayMapping{});
  EXPECT_EQ(tool.WhiteField->value(), 1000);
}

TEST_F(DisplayWindowTest, AMappingKeptForEveryPictureStaysForTheNextPictureAndTheNextRun) {
  DisplayWindow& tool = Tool();
  tool.KeepBox->setChecked(true);
  tool.WhiteField->setValue(3000);
  const DisplayMapping kept = DisplayMapping::Fixed(100, 3000);
  form->OpenImageFile(path);
  EXPECT_EQ(form->Doc().Display(), kept);
  EXPECT_EQ(tool.WhiteField->value(), 3000);

  const DisplayChoice stored = LoadDisplayChoice();
  EXPECT_TRUE(stored.Kept);
  EXPECT_EQ(stored.Mapping, kept);

  form.reset();
  Open();
  EXPECT_TRUE(form->Doc().DisplayKept());
  EXPECT_EQ(form->Doc().Display(), kept);
  EXPECT_EQ(ShownGrey(25, 25), ShownLevel(1000, {100, 3000, 1.0}));

  // Unticked, the next picture shows as read again.
  Tool().KeepBox->setChecked(false);
  form->OpenImageFile(path);
  EXPECT_EQ(form->Doc().Display(), DisplayMapping{});
  EXPECT_FALSE(LoadDisplayChoice().Kept);
}

}  // namespace
}  // namespace punctara
