// The Restore markers dialog: the kept sets of markers, newest first, with
// their image, time and class counts; the user picks one or cancels.
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "recovery/KeptSet.h"

class QTreeWidget;
class QPushButton;

namespace punctara {

class RestoreDialog : public QDialog {
  Q_OBJECT

 public:
  RestoreDialog(const std::vector<KeptSet>& sets, QWidget* parent = nullptr);

  QTreeWidget* List() const { return list_; }
  QPushButton* RestoreButton() const { return restore_; }
  // The row chosen when the dialog was accepted.
  std::optional<std::size_t> Chosen() const;

 private:
  QTreeWidget* list_ = nullptr;
  QPushButton* restore_ = nullptr;
};

// Shows the dialog modally over `parent`; the index of the chosen set, or none.
std::optional<std::size_t> ChooseKeptSet(const std::vector<KeptSet>& sets, QWidget* parent);

}  // namespace punctara
