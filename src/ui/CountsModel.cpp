// The counts panel's rows and the folder's running totals.
#include "CountsModel.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QPalette>
#include <numeric>

namespace punctara {

namespace {
// Serves a table of pictures and their counts to a view, with one extra row of sums at the end.
// The sums are not recomputed on reading: Add keeps totals_ and visited_ in step with rows_, so a
// setter takes a row's old contribution out, changes the row and puts the new one in. The setters
// then signal which cells went stale, and data() answers the view from either PictureData or
// TotalsData. Row numbers from PictureCount() up are refused by the setters.
QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// accumulate adds in the type of its start value, so the 64-bit zero keeps a sum of 32-bit counts
// from wrapping.
std::uint64_t Sum(const ClassCounts& counts) { return std::accumulate(counts.begin(), counts.end(), std::uint64_t{0}); }

bool Counted(const CountsRow& row) { return row.Kind == CountsRow::State::Counted; }

const QString kUnreadable = QStringLiteral("could not be read");
const QString kMarkersUnreadable = QStringLiteral("markers could not be read");
}  // namespace

CountsModel::CountsModel(QObject* parent) : QAbstractTableModel(parent) {}

void CountsModel::SetRows(std::vector<CountsRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  // The sums restart from zero before the loop adds the new rows; anything left here would stay in
  // the totals for good.
  totals_ = {};
  visited_ = 0;
  current_ = -1;
  for (const CountsRow& row : rows_) Add(row, +1);
  endResetModel();
}

// Adds a row's share to the sums (+1) or takes it out (-1). Rows that are not Counted leave
// totals_ alone, but their visited flag still counts.
void CountsModel::Add(const CountsRow& row, int sign) {
  if (Counted(row)) {
    for (std::size_t c = 0; c < totals_.size(); ++c) {
      // Two branches instead of a multiplication: the counts are unsigned, so -1 times a count of
      // 3 would become 4294967293 and be added as such.
      if (sign > 0)
        totals_[c] += row.Counts[c];
      else
        totals_[c] -= row.Counts[c];
    }
  }
  if (row.Visited) visited_ += sign;
}

void CountsModel::RowChanged(int row) {
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
  emit dataChanged(index(TotalsRow(), 0), index(TotalsRow(), kColumnCount - 1));
}

void CountsModel::SetCounts(int row, const ClassCounts& counts, CountsRow::State kind) {
  if (row < 0 || row >= PictureCount()) return;
  CountsRow& r = rows_[static_cast<std::size_t>(row)];
  // An unchanged row sends no signal, which spares the view a repaint.
  if (r.Counts == counts && r.Kind == kind) return;
  // The old share has to go out while r still holds the old counts and state. Going from 3 to 4
  // markers takes 3 off and adds 4; a row that was Pending takes nothing off, and its counts enter
  // the totals with the second Add.
  Add(r, -1);
  r.Counts = counts;
  r.Kind = kind;
  Add(r, +1);
  RowChanged(row);
}

void CountsModel::SetVisited(int row, bool visited) {
  if (row < 0 || row >= PictureCount()) return;
  CountsRow& r = rows_[static_cast<std::size_t>(row)];
  if (r.Visited == visited) return;
  // The counts go out and come back unchanged; the net effect is on visited_, which moves by one.
  Add(r, -1);
  r.Visited = visited;
  Add(r, +1);
  RowChanged(row);
}

// Leaving the Counted state takes the picture's former counts out of the totals, while its visited
// flag is kept.
void CountsModel::SetUnreadable(int row) { SetCounts(row, {}, CountsRow::State::Unreadable); }

void CountsModel::SetCurrent(int row) {
  // -1 passes as "none"; the totals row is refused, as its number equals PictureCount().
  if (row < -1 || row >= PictureCount() || row == current_) return;
  const int before = current_;
  current_ = row;
  // The row losing the highlight needs repainting as well as the one gaining it.
  if (before >= 0) emit dataChanged(index(before, 0), index(before, kColumnCount - 1));
  if (row >= 0) emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void CountsModel::SetClassNames(const ClassNames& names) {
  if (names == names_) return;
  names_ = names;
  emit headerDataChanged(Qt::Horizontal, kFirstClass, kFirstClass + kClassCount - 1);
}

int CountsModel::rowCount(const QModelIndex& parent) const {
  // The totals row shows only below pictures.
  return parent.isValid() || rows_.empty() ? 0 : PictureCount() + 1;
}

int CountsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

Qt::ItemFlags CountsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // The totals are no picture to go to.
  if (index.row() == TotalsRow()) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant CountsModel::data(const QModelIndex& index, int role) const {
  // The test is > and not >=, because row PictureCount() is the totals row, handled next.
  if (!index.isValid() || index.row() > PictureCount()) return {};
  if (index.row() == TotalsRow()) return TotalsData(index.column(), role);
  return PictureData(index.row(), index.column(), role);
}

QVariant CountsModel::PictureData(int rowIndex, int column, int role) const {
  const CountsRow& row = rows_[static_cast<std::size_t>(rowIndex)];
  const bool current = rowIndex == current_;
  switch (role) {
    case Qt::DisplayRole:
      if (column == kName) return row.Name;
      if (column == kVisited) {
        if (row.Kind == CountsRow::State::Unreadable) return kUnreadable;
        if (row.Kind == CountsRow::State::MarkersUnreadable) return kMarkersUnreadable;
        return row.Visited ? QStringLiteral("yes") : QString();
      }
      // Without this a picture still pending, or one that failed, would show zeros as though it
      // had been counted.
      if (!Counted(row)) return {};
      if (column == kTotal) return QString::number(Sum(row.Counts));
      // Name, visited and total have returned by now, so column is a class column: kFirstClass + 2
      // reads Counts[2].
      return QString::number(row.Counts[static_cast<std::size_t>(column - kFirstClass)]);
    case Qt::ToolTipRole:
      if (column == kName) return row.Name;
      if (row.Kind == CountsRow::State::Unreadable) return kUnreadable;
      if (row.Kind == CountsRow::State::MarkersUnreadable) return kMarkersUnreadable;
      return {};
    case Qt::TextAlignmentRole:
      return column == kName || column == kVisited ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
      if (current) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::BackgroundRole:
      if (current) return QApplication::palette().brush(QPalette::Highlight);
      return {};
    case Qt::ForegroundRole:
      // The current row comes first, so an unreadable picture shown as current gets the
      // highlight's text colour instead of the disabled one.
      if (current) return QApplication::palette().brush(QPalette::HighlightedText);
      if (row.Kind == CountsRow::State::Unreadable)
        return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
      return {};
    default: return {};
  }
}

QVariant CountsModel::TotalsData(int column, int role) const {
  switch (role) {
    case Qt::DisplayRole:
      if (column == kName) return QStringLiteral("Total");
      // Visited pictures include those that could not be read, since the flag is kept apart from
      // the state: 3 visited among 10 rows gives "3 of 10".
      if (column == kVisited) return QStringLiteral("%1 of %2").arg(visited_).arg(PictureCount());
      if (column == kTotal) return QString::number(std::accumulate(totals_.begin(), totals_.end(), std::uint64_t{0}));
      return QString::number(totals_[static_cast<std::size_t>(column - kFirstClass)]);
    case Qt::TextAlignmentRole:
      return column == kName || column == kVisited ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole: {
      QFont bold = QApplication::font();
      bold.setBold(true);
      return bold;
    }
    default: return {};
  }
}

QVariant CountsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == kName) return QStringLiteral("Picture");
  if (section == kTotal) return QStringLiteral("Total");
  if (section == kVisited) return QStringLiteral("Visited");
  if (section >= kFirstClass && section < kFirstClass + kClassCount)
    return Utf8(names_.Shown(static_cast<MarkerClass>(section - kFirstClass)));
  return {};
}

}  // namespace punctara
