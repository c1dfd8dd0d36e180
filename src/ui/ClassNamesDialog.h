// The Class names dialog: a field for each of the four classes, its letter
// beside it in the class's colour. A field left empty gives the class its
// letter back; while a field holds what cannot be a name, the dialog says why
// and OK is greyed out.
#pragma once

#include <QDialog>
#include <array>
#include <optional>

#include "image/MarkerLook.h"
#include "model/ClassNames.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace punctara {

class ClassNamesDialog : public QDialog {
 public:
  ClassNamesDialog(const ClassNames& names, ClassColours colours, QWidget* parent = nullptr);

  QLineEdit* NameField(MarkerClass cls) const { return fields_[static_cast<std::size_t>(cls)]; }
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;
  // Why the names cannot be taken, empty while they can.
  QString Problem() const;
  // The names the fields hold, leading and trailing blanks left out; nothing
  // while one of them cannot be a name.
  std::optional<ClassNames> Names() const;

  void accept() override;

 private:
  void Check();

  std::array<QLineEdit*, kClassCount> fields_{};
  QLabel* problem_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

// Runs the dialog over `parent`: the names chosen, or nothing when it is
// cancelled.
std::optional<ClassNames> AskClassNames(const ClassNames& names, ClassColours colours, QWidget* parent);

}  // namespace punctara
