// The recovery store: a folder of kept marker sets, each an ordinary marker
// text file, and an index naming their images, times and counts. Several
// running programs may share it; the index is changed under a file lock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/MarkerTable.h"
#include "recovery/KeptSet.h"

namespace punctara {

// $XDG_STATE_HOME/punctara, or ~/.local/state/punctara when that variable is
// unset, empty or not an absolute path. Empty when no home is known either.
std::string RecoveryFolderFor(const char* xdgStateHome, const char* home);
std::string DefaultRecoveryFolder();

class RecoveryStore {
 public:
  static constexpr std::size_t kKeptSets = 50;
  static constexpr std::int64_t kMaxAgeSeconds = std::int64_t{90} * 24 * 60 * 60;

  explicit RecoveryStore(std::string folder) : folder_(std::move(folder)) {}

  const std::string& Folder() const { return folder_; }
  std::string PathOf(const KeptSet& set) const { return folder_ + "/" + set.File; }

  // Writes the set's file (replacing an older state of it) and its index
  // entry, then drops sets beyond the newest 50 and sets older than 90 days.
  // Returns an empty string, or what went wrong.
  std::string Write(const KeptSet& set, std::span<const Marker> markers);
  // The kept sets whose files exist, newest first.
  std::vector<KeptSet> List() const;

 private:
  std::string folder_;
};

}  // namespace punctara
