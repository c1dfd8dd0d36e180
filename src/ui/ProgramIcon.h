// The program's icon for its windows: the installed theme icon, or the copy
// built into the program when no theme has it (as when run from the build
// folder).
#pragma once

#include <QIcon>

namespace punctara {

QIcon ProgramIcon();

// The built-in copy alone.
QIcon BundledProgramIcon();

}  // namespace punctara
