// Builds and checks the Class names dialog.
#include "ClassNamesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ScreenColour.h"

namespace punctara {

namespace {

// Blanks at both ends go before any check, so a field holding only spaces counts as empty and the
// class keeps its letter. Check and Names both read through here and so judge the same text.
std::string NameOfField(const QLineEdit* field) { return field->text().trimmed().toStdString(); }

}  // namespace

ClassNamesDialog::ClassNamesDialog(const ClassNames& names, ClassColours colours, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Class names"));
  auto* layout = new QVBoxLayout(this);
  auto* note =
      new QLabel(QStringLiteral("Names show on the class buttons and counters. An empty name keeps the letter;\n"
                                "marker files keep the letters."),
                 this);
  layout->addWidget(note);
  auto* form = new QFormLayout;
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    const QString letter(QLatin1Char(ClassLetter(cls)));
    auto* label = new QLabel(letter, this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette shown = label->palette();
    shown.setColor(QPalette::WindowText, ShownClassColour(cls, colours));
    label->setPalette(shown);
    auto* field = new QLineEdit(QString::fromStdString(names.Given(cls)), this);
    field->setPlaceholderText(letter);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
    label->setBuddy(field);
    form->addRow(label, field);
    // Stored at the class's own number, the index by which NameField, Names and Check find it
    // again.
    fields_[static_cast<std::size_t>(i)] = field;
    // Connected after the field got its first text, so Check cannot run while problem_ and
    // buttons_ are still null.
    connect(field, &QLineEdit::textChanged, this, [this] { Check(); });
  }
  layout->addLayout(form);
  problem_ = new QLabel(this);
  problem_->setWordWrap(true);
  QPalette warning = problem_->palette();
  warning.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
  problem_->setPalette(warning);
  layout->addWidget(problem_);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons_, &QDialogButtonBox::accepted, this, &ClassNamesDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &ClassNamesDialog::reject);
  layout->addWidget(buttons_);
  // No edit has happened yet, so this first call sets the message and the OK button for the names
  // passed in.
  Check();
}

QPushButton* ClassNamesDialog::OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
QPushButton* ClassNamesDialog::CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }

QString ClassNamesDialog::Problem() const { return problem_->text(); }

// Builds the set afresh from the fields on each call: one refused name, or a set that fails as a
// whole, gives nothing.
std::optional<ClassNames> ClassNamesDialog::Names() const {
  ClassNames names;
  for (int i = 0; i < kClassCount; ++i)
    if (!names.Set(static_cast<MarkerClass>(i), NameOfField(fields_[static_cast<std::size_t>(i)]))) return std::nullopt;
  if (ClassNamesProblem(names)) return std::nullopt;
  return names;
}

// Runs on every edit and shows one problem at a time, the first in class order. A name's own
// problem is led by its class letter, as in "R: ...", while a problem of the whole set has no
// letter.
void ClassNamesDialog::Check() {
  QString problem;
  ClassNames names;
  for (int i = 0; i < kClassCount && problem.isEmpty(); ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    const std::string name = NameOfField(fields_[static_cast<std::size_t>(i)]);
    if (const auto why = ClassNameProblem(name))
      problem = QLatin1Char(ClassLetter(cls)) + QStringLiteral(": ") + QString::fromStdString(*why) + QLatin1Char('.');
    else
      names.Set(cls, name);
  }
  // The set is judged only once every name has passed by itself; after an early stop `names` is
  // only partly filled.
  if (problem.isEmpty())
    if (const auto why = ClassNamesProblem(names)) problem = QString::fromStdString(*why) + QLatin1Char('.');
  problem_->setText(problem);
  problem_->setVisible(!problem.isEmpty());
  OkButton()->setEnabled(problem.isEmpty());
}

void ClassNamesDialog::accept() {
  // Enter in a field accepts too, even with OK greyed out.
  if (!Names()) return;
  QDialog::accept();
}

// The dialog lives only for this call, so the names are read before it goes. Accepted is reached
// only through accept, which has already found Names to hold a set.
std::optional<ClassNames> AskClassNames(const ClassNames& names, ClassColours colours, QWidget* parent) {
  ClassNamesDialog dialog(names, colours, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Names();
}

}  // namespace punctara
