// The counts panel: a dock at the right of the view listing the pictures of
// the folder with their counts (CountsModel); the picture shown is
// highlighted and kept in sight, and a click on another row asks to go there.
#pragma once

#include <QDockWidget>

#include "CountsModel.h"

class QTableView;

namespace punctara {

class CountsPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit CountsPanel(QWidget* parent = nullptr);

  CountsModel& Model() { return model_; }
  QTableView* Table() const { return table_; }
  // The width that shows every column without scrolling across.
  int PreferredWidth() const;
  // Highlights the row and scrolls it into sight.
  void ShowCurrent(int row);

 signals:
  // A click (or Enter) on the row of a picture other than the one shown.
  void PictureChosen(int row);

 private:
  void Chosen(const QModelIndex& index);

  CountsModel model_;
  QTableView* table_ = nullptr;
};

}  // namespace punctara
