// Keeps the present markers in the recovery store without ever asking: a
// write at most once a second after changes (on the writer's thread), and at
// once before markers are discarded. Markers counted on between two discards
// form one set; an empty table is never written.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MarkerTable.h"
#include "recovery/RecoveryStore.h"
#include "recovery/RecoveryWriter.h"

namespace punctara {

class RecoveryKeeper {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kInterval = std::chrono::seconds(1);
  // Seconds since the epoch, for the index and the names of set files.
  using WallClock = std::function<std::int64_t()>;
  // Told when the store begins to fail (what went wrong, once however many
  // writes fail after it) and when a write succeeds again (an empty string).
  // Called on the writer's thread.
  using StateReport = std::function<void(const std::string& failure)>;

  RecoveryKeeper(std::string folder, StateReport report, WallClock wallClock = {});
  // Waits for the writes submitted so far.
  ~RecoveryKeeper();

  // The full name of the image the markers are counted on from now on.
  void SetImage(std::string fullName) { image_ = std::move(fullName); }
  // The markers have changed.
  void Changed() { dirty_ = true; }
  // How long until WriteDue should run; none while nothing waits to be written.
  std::optional<Clock::duration> DueIn(Clock::time_point now) const;
  // Hands a copy of the markers to the writer's thread.
  void WriteDue(const MarkerTable& table, Clock::time_point now);
  // The markers are about to be discarded: what is not yet written is written
  // now, before this returns, and later changes begin a new set.
  void KeepBeforeDiscard(const MarkerTable& table);
  // Returns once every write handed over so far is done.
  void Flush() { writer_->Flush(); }

  const RecoveryStore& Store() const { return *store_; }
  // Whether the store failed at the last write.
  bool Failed() const { return failed_; }

 private:
  std::string NewSetName();
  void CloseSet();

  std::unique_ptr<RecoveryStore> store_;
  StateReport report_;
  WallClock wallClock_;
  std::atomic<bool> failed_{false};
  std::unique_ptr<RecoveryWriter> writer_;
  std::string image_;
  bool dirty_ = false;
  std::optional<Clock::time_point> lastWrite_;
  std::string current_;  // the set being written, empty between sets
  // The set closed last, which the same markers coming back (an undone
  // Clear all) take up again instead of starting another copy.
  std::string closed_;
  std::string closedImage_;
};

}  // namespace punctara
