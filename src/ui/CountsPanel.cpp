// The counts panel's table view. Rows have one fixed height and columns fixed
// widths, so a folder of 10,000 pictures shows at once: the view never
// measures every row.
#include "CountsPanel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace punctara {

// Builds a dock around a table of pictures and turns clicks into requests to show another one.
// Both click and activation lead to Chosen, which emits PictureChosen but leaves the model's
// current row as it is. The highlight moves when ShowCurrent is called, and that updates the model
// first and the view's selection after it.
CountsPanel::CountsPanel(QWidget* parent) : QDockWidget(QStringLiteral("Counts"), parent), model_(this) {
  setObjectName(QStringLiteral("CountsPanel"));
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  table_ = new QTableView(this);
  table_->setModel(&model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->setShowGrid(false);
  table_->setAlternatingRowColors(true);
  // The view stays out of the Tab order between the picture and the size field.
  table_->setFocusPolicy(Qt::ClickFocus);
  QHeaderView* rows = table_->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  QHeaderView* columns = table_->horizontalHeader();
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setStretchLastSection(true);
  columns->setHighlightSections(false);
  // Room for five digits plus 8 pixels, enough for a count of 65535.
  const int digit = table_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8;
  table_->setColumnWidth(CountsModel::kName,
                         table_->fontMetrics().horizontalAdvance(QStringLiteral("picture-0000.jpg")));
  // The total's column directly follows the class columns, so one loop covers them all.
  for (int c = CountsModel::kFirstClass; c <= CountsModel::kTotal; ++c) table_->setColumnWidth(c, digit);
  setWidget(table_);
  connect(table_, &QTableView::clicked, this, &CountsPanel::Chosen);
  connect(table_, &QTableView::activated, this, &CountsPanel::Chosen);
}

int CountsPanel::PreferredWidth() const {
  int width = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < CountsModel::kColumnCount; ++c) width += table_->columnWidth(c);
  return width;
}

void CountsPanel::Chosen(const QModelIndex& index) {
  // The totals row has the number PictureCount() and is dropped here, as is the picture already
  // shown.
  if (!index.isValid() || index.row() >= model_.PictureCount() || index.row() == model_.Current()) return;
  emit PictureChosen(index.row());
}

void CountsPanel::ShowCurrent(int row) {
  model_.SetCurrent(row);
  if (row < 0) {
    table_->clearSelection();
    return;
  }
  const QModelIndex at = model_.index(row, 0);
  // Setting the selection from code emits neither clicked nor activated, so this does not come
  // back through Chosen.
  table_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  table_->scrollTo(at);
}

}  // namespace punctara
