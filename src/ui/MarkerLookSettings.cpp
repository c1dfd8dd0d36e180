// Reads and writes the marker look in the user's settings.
#include "MarkerLookSettings.h"

#include <QSettings>
#include <QString>

namespace punctara {

namespace {

const QString kStyleKey = QStringLiteral("View/MarkerStyle");
const QString kColoursKey = QStringLiteral("View/ClassColours");

QString NameText(std::string_view name) {
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

// The settings live beside the program's other per-user folders, which are all
// named "punctara".
QSettings OpenUserSettings() { return QSettings(QStringLiteral("punctara"), QStringLiteral("punctara")); }

MarkerLook LoadMarkerLook() {
  const QSettings settings = OpenUserSettings();
  MarkerLook look;
  const QByteArray style = settings.value(kStyleKey).toString().toLatin1();
  const QByteArray colours = settings.value(kColoursKey).toString().toLatin1();
  look.Style = MarkerStyleNamed(std::string_view(style.constData(), static_cast<std::size_t>(style.size())))
                   .value_or(MarkerStyle::Standard);
  look.Colours = ClassColoursNamed(std::string_view(colours.constData(), static_cast<std::size_t>(colours.size())))
                     .value_or(ClassColours::Standard);
  return look;
}

void StoreMarkerLook(const MarkerLook& look) {
  QSettings settings = OpenUserSettings();
  settings.setValue(kStyleKey, NameText(NameOf(look.Style)));
  settings.setValue(kColoursKey, NameText(NameOf(look.Colours)));
}

}  // namespace punctara
