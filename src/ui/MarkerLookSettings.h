// The marker look the user chose in the View menu, kept in the user's
// settings ($XDG_CONFIG_HOME/punctara/punctara.conf) so the next run shows and
// saves markers the same way. Nothing is written until the user picks a look,
// and a value the program does not know reads as the standard one.
#pragma once

#include <QSettings>

#include "image/MarkerLook.h"

namespace punctara {

// The user's settings file, which the window's other kept choices share.
QSettings OpenUserSettings();

MarkerLook LoadMarkerLook();
void StoreMarkerLook(const MarkerLook& look);

}  // namespace punctara
