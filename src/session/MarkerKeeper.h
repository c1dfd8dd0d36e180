// Keeps the shown picture's markers in its marker file without ever asking:
// at most a second after a change, and at once when the picture is left or
// the session ends. The writes (and the session's state file) run on a
// thread of their own, so a slow or blocked file system never holds the
// window; a failure is told once until a write succeeds again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/MarkerTable.h"
#include "session/FolderState.h"

namespace punctara {

class MarkerKeeper {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kInterval = std::chrono::seconds(1);
  // Told on the writer's thread when writing begins to fail (the message,
  // once however many writes fail after it) and when every file that failed
  // has been written since (an empty string).
  using StateReport = std::function<void(const std::string& failure)>;

  explicit MarkerKeeper(StateReport report);
  // Finishes every write handed over, then stops the thread.
  ~MarkerKeeper();
  MarkerKeeper(const MarkerKeeper&) = delete;
  MarkerKeeper& operator=(const MarkerKeeper&) = delete;

  // The marker file the markers go to from now on (the picture arrived at);
  // nothing waits to be written until Changed.
  void SetTarget(std::string markerFile);
  const std::string& Target() const { return target_; }
  // The markers have changed since they were loaded or written.
  void Changed() { dirty_ = true; }
  bool Dirty() const { return dirty_; }
  // How long until WriteDue should run; none while nothing waits.
  std::optional<Clock::duration> DueIn(Clock::time_point now) const;
  // Hands a copy of the markers to the writer when a change waits and the
  // interval since the last write has passed.
  void WriteDue(const MarkerTable& table, Clock::time_point now);
  // Hands them over now when a change waits (leaving the picture).
  void WriteNow(const MarkerTable& table);
  // Hands the session's state file to the writer.
  void WriteState(std::string path, FolderState state);
  // Returns once every write handed over so far is done.
  void Flush();
  // Whether a file's last write failed.
  bool Failed() const;
  // With writing off (a session that must not write), markers handed over
  // are only held, for Unwritten; nothing reaches the disk.
  void SetWriting(bool writing);
  // The markers last handed over for `path` while they are not yet in its
  // file (waiting, being written, or failed), so that coming back to the
  // picture at once, or after a failure, finds them; null otherwise.
  std::shared_ptr<const std::vector<Marker>> Unwritten(const std::string& path) const;

 private:
  using Markers = std::shared_ptr<const std::vector<Marker>>;
  struct Job {
    std::string Path;
    bool State = false;
    Markers MarkerCopy;
    std::uint64_t Serial = 0;
    FolderState StateValue;
  };
  struct Held {
    Markers MarkerCopy;
    std::uint64_t Serial = 0;
  };
  void Submit(Job job);
  void Run();

  StateReport report_;
  std::string target_;
  bool dirty_ = false;
  std::optional<Clock::time_point> lastWrite_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::set<std::string> failing_;  // files whose last write failed
  bool writing_ = true;
  std::uint64_t serial_ = 0;
  std::map<std::string, Held> unwritten_;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace punctara
