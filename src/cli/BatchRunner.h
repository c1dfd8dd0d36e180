// Runs a punctara-batch command through the same core functions as the window.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "BatchArguments.h"

namespace punctara {

// Runs the command; results go to `out`, messages to `err`. Returns the exit
// status: 0 done, 1 a command failed.
int RunBatch(const BatchArguments& args, std::ostream& out, std::ostream& err);

// The whole program: reads the arguments after the program name, runs them,
// and returns the exit status (2 for a command line that is not valid).
int BatchMain(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace punctara
