// Writes kept sets on a thread of its own, so that writing a large set never
// holds up the window. A set submitted again before its write began is
// written once, in its newest state.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recovery/RecoveryStore.h"

namespace punctara {

// A digest of the markers as their file holds them (class, centre).
std::uint64_t MarkerDigest(std::span<const Marker> markers);

class RecoveryWriter {
 public:
  // Called on the writer's thread after each write with what went wrong, or
  // an empty string when it succeeded.
  using OutcomeReport = std::function<void(const std::string& failure)>;
  // How often index entries that found the index locked are tried again.
  static constexpr std::chrono::seconds kRetryInterval{1};

  RecoveryWriter(RecoveryStore& store, OutcomeReport report);
  // Finishes every submitted write, then stops the thread.
  ~RecoveryWriter();
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;

  void Submit(KeptSet set, std::vector<Marker> markers);
  // Returns once every write submitted so far has been done.
  void Flush();
  // An empty vector for the next Submit, with the room of one already
  // written where there is one: copying into it touches no fresh memory.
  std::vector<Marker> TakeBuffer();
  // The digest (MarkerDigest) of what the set's file holds, when this writer
  // has written it and nothing is waiting to be written to it.
  std::optional<std::uint64_t> WrittenDigest(const std::string& file);

 private:
  struct Job {
    KeptSet Set;
    std::vector<Marker> Markers;
  };

  void Run();

  RecoveryStore& store_;
  OutcomeReport report_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  std::vector<std::vector<Marker>> buffers_;
  std::map<std::string, std::uint64_t> written_;
  bool busy_ = false;
  bool stopping_ = false;
  bool indexWaits_ = false;  // the store has entries waiting for the index's lock
  std::thread thread_;       // last: starts once everything above exists
};

}  // namespace punctara
