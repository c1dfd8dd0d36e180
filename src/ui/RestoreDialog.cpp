// Builds the Restore markers dialog's list of kept sets and returns the one
// picked.
#include "RestoreDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace punctara {

namespace {

// The constructor adds one row per set in the order given and the list is never sorted, so a row's
// index is also the index of its set. Chosen relies on that, and ChooseKeptSet hands the index to
// its caller once the dialog has been accepted. Sorting the list would need another way to tell
// which set a row stands for.
constexpr int kImageColumn = 0;
constexpr int kTimeColumn = 1;
constexpr int kFirstCountColumn = 2;

}  // namespace

RestoreDialog::RestoreDialog(const std::vector<KeptSet>& sets, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Restore markers"));
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(sets.empty() ? QStringLiteral("No markers have been kept yet.")
                                       : QStringLiteral("Markers kept for recovery, newest first. The markers "
                                                        "present now are kept as a set before they are replaced."),
                          this);
  note->setWordWrap(true);
  layout->addWidget(note);

  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  // The labels follow the column constants: four counts in columns 2 to 5. They and kClassCount
  // have to change together.
  list_->setHeaderLabels({QStringLiteral("Image"), QStringLiteral("Time"), QStringLiteral("R"), QStringLiteral("G"),
                          QStringLiteral("B"), QStringLiteral("K")});
  for (const KeptSet& set : sets) {
    const QString image = QString::fromStdString(set.Image);
    auto* row = new QTreeWidgetItem(list_);
    row->setText(kImageColumn, image.isEmpty() ? QStringLiteral("[Empty]") : QFileInfo(image).fileName());
    // The cell shows the file name alone; the tooltip tells apart images of the same name in
    // different folders.
    row->setToolTip(kImageColumn, image);
    row->setText(kTimeColumn, QDateTime::fromSecsSinceEpoch(set.Time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    for (int c = 0; c < kClassCount; ++c) {
      row->setText(kFirstCountColumn + c, QString::number(set.Counts[static_cast<std::size_t>(c)]));
      row->setTextAlignment(kFirstCountColumn + c, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  list_->header()->setSectionResizeMode(kImageColumn, QHeaderView::Stretch);
  // Qt stretches a tree's last column by default; turned off, the spare width goes to the image
  // column.
  list_->header()->setStretchLastSection(false);
  for (int c = kTimeColumn; c < kFirstCountColumn + kClassCount; ++c)
    list_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  layout->addWidget(list_);

  auto* buttons = new QDialogButtonBox(this);
  restore_ = buttons->addButton(QStringLiteral("Restore"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Activating a row, as by a double click or Enter, accepts the dialog just as the Restore button
  // does.
  connect(list_, &QTreeWidget::itemActivated, this, &QDialog::accept);
  const auto follow = [this] { restore_->setEnabled(list_->currentItem() != nullptr); };
  connect(list_, &QTreeWidget::currentItemChanged, this, follow);
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  // An empty list never changes its current item, so this direct call is what disables Restore
  // then.
  follow();
  list_->setFocus();
  resize(560, 360);
}

std::optional<std::size_t> RestoreDialog::Chosen() const {
  QTreeWidgetItem* item = list_->currentItem();
  // Without a current row, as in an empty list, there is no index to give.
  if (!item) return std::nullopt;
  return static_cast<std::size_t>(list_->indexOfTopLevelItem(item));
}

std::optional<std::size_t> ChooseKeptSet(const std::vector<KeptSet>& sets, QWidget* parent) {
  RestoreDialog dialog(sets, parent);
  // Cancelling leaves a row current, so the result is tested before Chosen is asked.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace punctara
