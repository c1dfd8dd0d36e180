// The rows of the counts panel: one per picture of the folder (its name, the
// four counts, their total, whether it was visited or could not be read) and
// the folder's totals as the last row. A change of one picture's counts
// touches its row and the totals row only, so the panel follows every marker
// placed on a picture of 65,535 markers in a folder of 10,000 pictures.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "model/ClassNames.h"
#include "model/MarkerClass.h"

namespace punctara {

using ClassCounts = std::array<std::uint32_t, kClassCount>;

// What the panel knows of one picture.
struct CountsRow {
  enum class State {
    Pending,            // its marker file is still being read
    Counted,            // Counts hold its markers (no marker file: none)
    MarkersUnreadable,  // its marker file could not be read
    Unreadable,         // the picture itself could not be read
  };
  QString Name;  // relative to the folder
  ClassCounts Counts{};
  State Kind = State::Pending;
  bool Visited = false;
};

class CountsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kName = 0, kFirstClass = 1, kTotal = kFirstClass + kClassCount, kVisited, kColumnCount };

  explicit CountsModel(QObject* parent = nullptr);

  // A new folder: every row anew, nothing current.
  void SetRows(std::vector<CountsRow> rows);
  const std::vector<CountsRow>& Rows() const { return rows_; }
  int PictureCount() const { return static_cast<int>(rows_.size()); }
  // The last row, below the pictures.
  int TotalsRow() const { return PictureCount(); }

  void SetCounts(int row, const ClassCounts& counts, CountsRow::State kind = CountsRow::State::Counted);
  void SetVisited(int row, bool visited);
  void SetUnreadable(int row);
  // The picture shown, highlighted; -1 for none.
  void SetCurrent(int row);
  int Current() const { return current_; }
  // The column headers name the classes.
  void SetClassNames(const ClassNames& names);

  // The folder's sums, of the counted pictures.
  const std::array<std::uint64_t, kClassCount>& Totals() const { return totals_; }
  int VisitedCount() const { return visited_; }

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QVariant PictureData(int rowIndex, int column, int role) const;
  QVariant TotalsData(int column, int role) const;
  void Add(const CountsRow& row, int sign);
  void RowChanged(int row);

  std::vector<CountsRow> rows_;
  std::array<std::uint64_t, kClassCount> totals_{};
  int visited_ = 0;
  int current_ = -1;
  ClassNames names_;
};

}  // namespace punctara
