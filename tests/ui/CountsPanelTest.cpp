// The counts panel's rows: what each kind of row shows, the folder's totals
// kept in step with every change, changes that touch only their own row and
// the totals, headers from the class names, and which clicks ask to go.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "CountsPanel.h"
#include "QtApp.h"

namespace punctara {
namespace {

QString Cell(const CountsModel& model, int row, int column) { return model.data(model.index(row, column)).toString(); }

std::vector<CountsRow> ThreeRows() {
  return {
      {QStringLiteral("a.jpg"), {1, 2, 3, 4}, CountsRow::State::Counted, true},
      {QStringLiteral("b.png"), {}, CountsRow::State::Pending, false},
      {QStringLiteral("c.tif"), {}, CountsRow::State::Unreadable, false},
  };
}

TEST(CountsPanelTest, RowsShowTheirKindAndTheTotalsRowSumsTheCounted) {
  test::EnsureQApp();
  CountsModel model;
  EXPECT_EQ(model.rowCount(), 0);  // no folder: not even a totals row
  model.SetRows(ThreeRows());
  ASSERT_EQ(model.rowCount(), 4);
  const struct {
    int row;
    QStringList cells;  // name, R, G, B, K, total, visited
  } expected[] = {
      {0, {"a.jpg", "1", "2", "3", "4", "10", "yes"}},
      {1, {"b.png", "", "", "", "", "", ""}},
      {2, {"c.tif", "", "", "", "", "", "could not be read"}},
      {3, {"Total", "1", "2", "3", "4", "10", "1 of 3"}},
  };
  for (const auto& e : expected) {
    for (int c = 0; c < CountsModel::kColumnCount; ++c)
      EXPECT_EQ(Cell(model, e.row, c), e.cells[c]) << "row " << e.row << " column " << c;
  }

  // Counts arriving for the pending row, a row visited, a row counted anew.
  model.SetCounts(1, {10, 0, 0, 65535});
  model.SetVisited(1, true);
  model.SetCounts(0, {0, 0, 0, 1});
  EXPECT_EQ(Cell(model, 3, CountsModel::kFirstClass), "10");
  EXPECT_EQ(Cell(model, 3, CountsModel::kFirstClass + 3), "65536");
  EXPECT_EQ(Cell(model, 3, CountsModel::kTotal), "65546");
  EXPECT_EQ(Cell(model, 3, CountsModel::kVisited), "2 of 3");
  // A row whose picture turns out unreadable leaves the totals.
  model.SetUnreadable(1);
  EXPECT_EQ(Cell(model, 3, CountsModel::kTotal), "1");
  EXPECT_EQ(Cell(model, 1, CountsModel::kFirstClass), "");
  // A marker file that cannot be read counts as nothing and says so.
  model.SetCounts(0, {}, CountsRow::State::MarkersUnreadable);
  EXPECT_EQ(Cell(model, 0, CountsModel::kVisited), "markers could not be read");
  EXPECT_EQ(Cell(model, 3, CountsModel::kTotal), "0");
}

// With 10,000 pictures a marker placed must not make the view look at every
// row: the change names its own row and the totals row, nothing else.
TEST(CountsPanelTest, AChangeReportsItsRowAndTheTotalsOnly) {
  test::EnsureQApp();
  CountsModel model;
  std::vector<CountsRow> rows(10000);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].Name = QStringLiteral("p%1.jpg").arg(i);
    rows[i].Kind = CountsRow::State::Counted;
  }
  model.SetRows(std::move(rows));
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  model.SetCounts(5000, {1, 0, 0, 0});
  ASSERT_EQ(changed.count(), 2);
  EXPECT_TRUE(reset.isEmpty());
  const auto rowsOf = [&](int signal) {
    const auto from = changed[signal][0].value<QModelIndex>();
    const auto to = changed[signal][1].value<QModelIndex>();
    return std::pair{from.row(), to.row()};
  };
  EXPECT_EQ(rowsOf(0), (std::pair{5000, 5000}));
  EXPECT_EQ(rowsOf(1), (std::pair{10000, 10000}));
  // The same counts again change nothing.
  model.SetCounts(5000, {1, 0, 0, 0});
  EXPECT_EQ(changed.count(), 2);
}

TEST(CountsPanelTest, HeadersTakeTheClassNames) {
  test::EnsureQApp();
  CountsModel model;
  model.SetRows(ThreeRows());
  QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
  const auto header = [&](int section) { return model.headerData(section, Qt::Horizontal).toString(); };
  EXPECT_EQ(header(CountsModel::kFirstClass), "R");
  EXPECT_EQ(header(CountsModel::kFirstClass + 3), "K");
  ClassNames names;
  ASSERT_TRUE(names.Set(MarkerClass::G, "GFP+"));
  model.SetClassNames(names);
  EXPECT_EQ(headers.count(), 1);
  EXPECT_EQ(header(CountsModel::kFirstClass), "R");
  EXPECT_EQ(header(CountsModel::kFirstClass + 1), "GFP+");
  EXPECT_EQ(header(CountsModel::kName), "Picture");
}

// A click goes to another picture; the picture shown and the totals row ask
// for nothing.
TEST(CountsPanelTest, AClickOnAnotherPictureAsksToGoThere) {
  test::EnsureQApp();
  CountsPanel panel;
  panel.Model().SetRows(ThreeRows());
  panel.ShowCurrent(0);
  panel.resize(400, 300);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  QSignalSpy chosen(&panel, &CountsPanel::PictureChosen);
  QTableView* table = panel.Table();
  const auto click = [&](int row) {
    const QRect cell = table->visualRect(panel.Model().index(row, CountsModel::kName));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  };
  click(0);
  click(3);
  EXPECT_TRUE(chosen.isEmpty());
  click(2);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0][0].toInt(), 2);
  // The picture shown is the one highlighted.
  EXPECT_TRUE(panel.Model().data(panel.Model().index(0, 0), Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(panel.Model().data(panel.Model().index(2, 0), Qt::FontRole).isValid());
}

}  // namespace
}  // namespace punctara
