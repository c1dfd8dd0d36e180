// The counts of one picture as its marker file holds them, and the counts of
// a whole folder read in the background.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/MarkerClass.h"

namespace punctara {

struct PictureCounts {
  // Markers by class ordinal: those the table would hold once the file is
  // loaded (the first MarkerTable::kCapacity marker lines).
  std::array<std::uint32_t, kClassCount> Counts{};
  // The picture has a marker file.
  bool HasFile = false;
  // The marker file could not be read to its end (its message in Failure);
  // Counts then holds nothing.
  bool Failed = false;
  std::string Failure;

  std::uint32_t Total() const;
  bool operator==(const PictureCounts&) const = default;
};

// Reads the marker file `path` (nothing for a missing file; never through a
// link planted in its place nor waiting on a FIFO). Never throws for a file
// that cannot be read: it says so in the result.
PictureCounts CountMarkerFile(const std::string& path);

// The counts of the pictures of a folder, by the listing's order, read at one
// time: a result handed from the worker to the session in one step.
struct FolderCountsResult {
  std::uint64_t Generation = 0;       // which read of the session it answers
  std::vector<std::string> Pictures;  // the listing the read was made for
  std::vector<PictureCounts> Counts;  // one per picture
};

}  // namespace punctara
