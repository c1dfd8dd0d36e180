// Keeps the program's recovery store and settings out of the user's own: every
// test and benchmark that makes a window calls this before the first one.
#pragma once

#include <cstdlib>

#include "support/TestFiles.h"

namespace punctara::test {

// Points $XDG_STATE_HOME, where the windows keep their marker sets, and
// $XDG_CONFIG_HOME, where they keep the user's View choices, at scratch
// folders of this process, removed when it ends.
inline void UseScratchStateFolder() {
  static const ScratchFolder state;
  static const ScratchFolder config;
  ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
}

}  // namespace punctara::test
