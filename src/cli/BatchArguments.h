// The command line of punctara-batch: which command, its output, and the
// inputs it replays in the window's order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/DisplayMapping.h"
#include "image/MarkerLook.h"
#include "model/ClassNames.h"
#include "model/MarkerTable.h"

namespace punctara {

enum class BatchVerb { Render, Markers, Export, Count, Counts, Points, Help, Version };

struct BatchArguments {
  BatchVerb Verb = BatchVerb::Help;
  std::string Output;  // render, markers, export
  std::optional<std::string> Image;
  std::vector<std::string> Masks;        // render, in the order given
  std::vector<std::string> MarkerFiles;  // in the order given
  std::optional<ImageExtent> Extent;     // markers, export
  std::int32_t Size = 20;
  std::vector<std::string> CountFiles;  // count
  std::string Folder;                   // counts, points (Output empty: standard output)
  MarkerLook Look;                      // render
  ClassNames Names;                     // count: the header's class columns
  DisplayMapping Display;               // render
};

// A command line that names no valid command: the usage is shown, exit 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Throws UsageError.
BatchArguments ParseBatchArguments(std::span<const std::string> args);

// The --help text.
const char* BatchUsage();

}  // namespace punctara
