// The Restore markers dialog as the user meets it: one row per kept set,
// newest first as given, the image's name with its full name as a tooltip,
// the time and the four counts; the newest set chosen at first; and no
// Restore to press when nothing has been kept.
#include "RestoreDialog.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "QtApp.h"

namespace punctara {
namespace {

TEST(RestoreDialog, ShowsEveryKeptSetAndHandsBackTheOneChosen) {
  test::EnsureQApp();
  const std::vector<KeptSet> sets = {
      {"markers-3.txt", 1700000300, {12, 0, 3, 65535}, "/pics/cells one.jpg", 3},
      {"markers-2.txt", 1700000200, {1, 2, 3, 4}, "", 2},
      {"markers-1.txt", 1700000100, {0, 0, 0, 1}, "/other/plate.tif", 1},
  };
  RestoreDialog dialog(sets);
  QTreeWidget* list = dialog.List();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  const QTreeWidgetItem* first = list->topLevelItem(0);
  EXPECT_EQ(first->text(0), QStringLiteral("cells one.jpg"));
  EXPECT_EQ(first->toolTip(0), QStringLiteral("/pics/cells one.jpg"));
  EXPECT_EQ(first->text(1), QDateTime::fromSecsSinceEpoch(1700000300).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  EXPECT_EQ(first->text(2), QStringLiteral("12"));
  EXPECT_EQ(first->text(5), QStringLiteral("65535"));
  EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("[Empty]"));
  EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("plate.tif"));

  // The newest is chosen until another row is; Restore follows the choice.
  EXPECT_TRUE(dialog.RestoreButton()->isEnabled());
  EXPECT_EQ(dialog.Chosen(), std::optional<std::size_t>(0));
  list->setCurrentItem(list->topLevelItem(2));
  EXPECT_EQ(dialog.Chosen(), std::optional<std::size_t>(2));
  list->setCurrentItem(nullptr);
  EXPECT_FALSE(dialog.RestoreButton()->isEnabled());
  EXPECT_EQ(dialog.Chosen(), std::nullopt);

  // Pressing Restore accepts the dialog with the row chosen.
  list->setCurrentItem(list->topLevelItem(1));
  dialog.show();
  QTest::mouseClick(dialog.RestoreButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Chosen(), std::optional<std::size_t>(1));
}

TEST(RestoreDialog, WithNothingKeptSaysSoAndOffersNothingToRestore) {
  test::EnsureQApp();
  RestoreDialog dialog({});
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
  EXPECT_FALSE(dialog.RestoreButton()->isEnabled());
  EXPECT_EQ(dialog.Chosen(), std::nullopt);
  bool said = false;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    said = said || label->text() == QStringLiteral("No markers have been kept yet.");
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace punctara
