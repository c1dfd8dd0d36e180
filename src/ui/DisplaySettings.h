// The display mapping the user set in View > Adjust display, kept in the
// user's settings with "Keep for every picture", so that a kept mapping
// shows the next run's pictures the same way. Nothing is written until the
// user changes the display; a text the program cannot read gives the default.
#pragma once

#include "image/DisplayMapping.h"

namespace punctara {

struct DisplayChoice {
  DisplayMapping Mapping;
  bool Kept = false;
};

DisplayChoice LoadDisplayChoice();
void StoreDisplayChoice(const DisplayChoice& choice);

}  // namespace punctara
