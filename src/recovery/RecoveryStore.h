// The recovery store: a folder of kept marker sets, each an ordinary marker
// text file, and an index naming their images, times and counts. Several
// running programs may share it; the index is changed under a file lock, and
// each program holds a lock on the set it is counting, which no other
// program's pruning deletes. The store is a help, never a hazard: it opens
// nothing through a symbolic link, reads nothing but regular files, works only
// in a folder that is the user's own and that nobody else can write, and waits
// for another program's lock only a moment.
#pragma once

#include <chrono>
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
  // How long a write waits for the index's lock when another program holds it.
  static constexpr std::chrono::milliseconds kLockPatience{200};

  explicit RecoveryStore(std::string folder) : folder_(std::move(folder)) {}
  // Lets go of the set held last.
  ~RecoveryStore();
  RecoveryStore(const RecoveryStore&) = delete;
  RecoveryStore& operator=(const RecoveryStore&) = delete;

  const std::string& Folder() const { return folder_; }
  std::string PathOf(const KeptSet& set) const { return folder_ + "/" + set.File; }

  // Writes the set's file (replacing an older state of it) and its index
  // entry, which takes the next sequence number (set.Sequence is not used),
  // then drops sets beyond the newest 50 and sets older than 90 days, except
  // the set just written and sets that running programs hold. The set stays
  // held until a set of another name is written or the store ends. When the
  // index's lock stays taken past kLockPatience the entry waits for the next
  // write or RetryWaiting. Returns an empty string, or what went wrong.
  std::string Write(const KeptSet& set, std::span<const Marker> markers);
  // Whether entries wait for the index's lock.
  bool Waiting() const { return !waiting_.empty(); }
  // Tries again to enter the waiting entries. Returns "" or what went wrong.
  std::string RetryWaiting();
  // The kept sets whose files exist, newest first. Takes no lock: the index
  // is only ever replaced whole.
  std::vector<KeptSet> List() const;

 private:
  std::string EnterWaiting(int folder);
  void Hold(int folder, const std::string& file);
  void LetGo();

  std::string folder_;
  std::vector<KeptSet> waiting_;
  int held_ = -1;  // the lock of the set written last
  std::string heldFile_;
};

}  // namespace punctara
