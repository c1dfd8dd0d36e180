// The user's settings of the window: the View choices and the class names,
// kept in $XDG_CONFIG_HOME/punctara/punctara.conf beside the program's other
// per-user folders, which are all named "punctara".
#pragma once

#include <QSettings>
#include <QString>

namespace punctara {

inline QSettings UserSettings() { return QSettings(QStringLiteral("punctara"), QStringLiteral("punctara")); }

}  // namespace punctara
