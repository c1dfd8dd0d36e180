// Keeps the program's recovery store out of the user's own: every test and
// benchmark that makes a window calls this before the first one.
#pragma once

#include <cstdlib>

#include "support/TestFiles.h"

namespace punctara::test {

// Points $XDG_STATE_HOME, where the windows keep their marker sets, at a
// scratch folder of this process, removed when it ends.
inline void UseScratchStateFolder() {
  static const ScratchFolder state;
  ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
}

}  // namespace punctara::test
