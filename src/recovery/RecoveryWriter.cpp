#include "recovery/RecoveryWriter.h"

#include <algorithm>

namespace punctara {

RecoveryWriter::RecoveryWriter(RecoveryStore& store, FailureReport report)
    : store_(store), report_(std::move(report)), thread_([this] { Run(); }) {}

RecoveryWriter::~RecoveryWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void RecoveryWriter::Submit(KeptSet set, std::vector<Marker> markers) {
  {
    const std::lock_guard lock(mutex_);
    const auto same = std::find_if(jobs_.begin(), jobs_.end(), [&set](const Job& j) { return j.Set.File == set.File; });
    if (same != jobs_.end()) {
      *same = Job{std::move(set), std::move(markers)};
    } else {
      jobs_.push_back(Job{std::move(set), std::move(markers)});
    }
  }
  wake_.notify_one();
}

void RecoveryWriter::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void RecoveryWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing is left to write
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    const std::string failure = store_.Write(job.Set, job.Markers);
    if (!failure.empty() && report_) report_(failure);
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace punctara
