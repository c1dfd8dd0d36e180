// Reads and writes the class names in the user's settings.
#include "ClassNamesSettings.h"

#include <QString>

#include "UserSettings.h"

namespace punctara {

namespace {

QString KeyOf(MarkerClass cls) { return QStringLiteral("ClassNames/") + QLatin1Char(ClassLetter(cls)); }

}  // namespace

ClassNames LoadClassNames() {
  const QSettings settings = UserSettings();
  ClassNames names;
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    // A missing key reads as an empty string, so that class simply has no name.
    names.Set(cls, settings.value(KeyOf(cls)).toString().toStdString());
  }
  // Names that pass one by one can still clash as a set; then all are dropped and every class
  // shows its letter.
  return ClassNamesProblem(names) ? ClassNames() : names;
}

void StoreClassNames(const ClassNames& names) {
  QSettings settings = UserSettings();
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    const std::string& name = names.Given(cls);
    // Removing the key keeps a name stored by an earlier run from coming back at the next load.
    if (name.empty())
      settings.remove(KeyOf(cls));
    else
      settings.setValue(KeyOf(cls), QString::fromStdString(name));
  }
}

}  // namespace punctara
