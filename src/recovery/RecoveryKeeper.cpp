#include "recovery/RecoveryKeeper.h"

#include <unistd.h>
#include <atomic>
#include <ctime>

namespace punctara {

namespace {

std::int64_t SystemSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Numbers the sets of this process, whichever keeper makes them, so that two
// keepers of one process never name a set alike within a second.
std::atomic<unsigned> setSequence{0};

}  // namespace

RecoveryKeeper::RecoveryKeeper(std::string folder, StateReport report, WallClock wallClock)
    : store_(std::make_unique<RecoveryStore>(std::move(folder))),
      report_(std::move(report)),
      wallClock_(wallClock ? std::move(wallClock) : WallClock(SystemSeconds)) {
  writer_ = std::make_unique<RecoveryWriter>(*store_, [this](const std::string& failure) {
    // Only changes are told: the first failure, and the first success after
    // it. The markers in memory are untouched either way.
    if (failure.empty()) {
      if (failed_.exchange(false) && report_) report_({});
    } else if (!failed_.exchange(true) && report_) {
      report_(failure);
    }
  });
}

RecoveryKeeper::~RecoveryKeeper() { writer_.reset(); }

std::optional<RecoveryKeeper::Clock::duration> RecoveryKeeper::DueIn(Clock::time_point now) const {
  if (!dirty_) return std::nullopt;
  if (!lastWrite_ || now >= *lastWrite_ + kInterval) return Clock::duration::zero();
  return *lastWrite_ + kInterval - now;
}

std::string RecoveryKeeper::NewSetName() {
  const std::time_t seconds = static_cast<std::time_t>(wallClock_());
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return "markers-" + std::string(stamp) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++setSequence) +
         ".txt";
}

void RecoveryKeeper::WriteDue(const MarkerTable& table, Clock::time_point now) {
  if (!dirty_) return;
  dirty_ = false;
  lastWrite_ = now;
  if (table.Count() == 0) {
    // Never a set of nothing: the set keeps its last markers, and markers
    // placed after this begin a new one.
    CloseSet();
    return;
  }
  if (current_.empty()) {
    // Once after each discard: are these the markers of the set closed last?
    // Then that set goes on; its file already holds them.
    if (!closed_.empty() && image_ == closedImage_ &&
        writer_->WrittenDigest(closed_) == MarkerDigest(table.Markers())) {
      current_ = closed_;
      closed_.clear();
      return;
    }
    current_ = NewSetName();
  }
  KeptSet set;
  set.File = current_;
  set.Time = wallClock_();
  for (int i = 0; i < kClassCount; ++i)
    set.Counts[static_cast<std::size_t>(i)] = table.Counter(static_cast<MarkerClass>(i));
  set.Image = image_;
  std::vector<Marker> copy = writer_->TakeBuffer();
  copy.assign(table.Markers().begin(), table.Markers().end());
  writer_->Submit(std::move(set), std::move(copy));
}

void RecoveryKeeper::KeepBeforeDiscard(const MarkerTable& table) {
  WriteDue(table, Clock::now());
  writer_->Flush();
  CloseSet();
}

void RecoveryKeeper::CloseSet() {
  if (current_.empty()) return;
  closed_ = current_;
  closedImage_ = image_;
  current_.clear();
}

}  // namespace punctara
