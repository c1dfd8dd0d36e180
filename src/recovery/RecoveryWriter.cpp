/*
 * Queues marker sets and writes them through the store one at a time on a single thread. Callers
 * and that thread share the queue, the spare buffers and the digests of written files under one
 * mutex, which is let go during the store call so that Submit is not held up by the disk. After a
 * job the thread records its digest if the write succeeded, keeps the emptied buffer for reuse and
 * wakes Flush once the queue is empty. Destruction drains the queue before joining.
 */
#include "recovery/RecoveryWriter.h"

#include <algorithm>

namespace punctara {

std::uint64_t MarkerDigest(std::span<const Marker> markers) {
  std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ markers.size();
  const auto mix = [&hash](std::uint64_t value) {
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    hash *= 0xBF58476D1CE4E5B9ull;
  };
  for (const Marker& m : markers) {
    // X takes the upper 32 bits and Y the lower, so 3 and 5 mix as 0x300000005. The unsigned
    // 32-bit step keeps a negative Y from sign-extending over X.
    mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(CentreX(m))) << 32 |
        static_cast<std::uint32_t>(CentreY(m)));
    mix(m.FillColour);
  }
  return hash;
}

RecoveryWriter::RecoveryWriter(RecoveryStore& store, OutcomeReport report)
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
    // A waiting job is replaced where it stands and keeps its turn; one the thread has already
    // taken is no longer here, so the new state is queued behind it.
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

std::vector<Marker> RecoveryWriter::TakeBuffer() {
  const std::lock_guard lock(mutex_);
  if (buffers_.empty()) return {};
  std::vector<Marker> buffer = std::move(buffers_.back());
  buffers_.pop_back();
  return buffer;
}

std::optional<std::uint64_t> RecoveryWriter::WrittenDigest(const std::string& file) {
  const std::lock_guard lock(mutex_);
  if (busy_ || std::any_of(jobs_.begin(), jobs_.end(), [&file](const Job& j) { return j.Set.File == file; }))
    return std::nullopt;
  const auto it = written_.find(file);
  if (it == written_.end()) return std::nullopt;
  return it->second;
}

void RecoveryWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto ready = [this] { return stopping_ || !jobs_.empty(); };
    if (indexWaits_) {
      wake_.wait_for(lock, kRetryInterval, ready);
    } else {
      wake_.wait(lock, ready);
    }
    if (jobs_.empty() && !indexWaits_) return;  // stopping, and nothing is left to write
    std::optional<Job> job;
    if (!jobs_.empty()) {
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Set before the mutex is let go: the job has left the queue, and Flush would otherwise return
    // while it is still being written.
    busy_ = true;
    lock.unlock();
    // Without a job: the entries that found the index locked, once more.
    const std::string failure = job ? store_.Write(job->Set, job->Markers) : store_.RetryWaiting();
    const bool waits = store_.Waiting();
    // Runs without the mutex, so the report may call Submit, but a Flush from here would never
    // return because busy_ is still set.
    if (report_) report_(failure);
    std::uint64_t digest = 0;
    if (job) {
      digest = MarkerDigest(job->Markers);
      // Clearing keeps the capacity, which TakeBuffer later hands out.
      job->Markers.clear();
    }
    lock.lock();
    indexWaits_ = waits;
    if (job && failure.empty()) {
      // Only the sets of this run are asked about; a few are plenty.
      if (written_.size() > 64) written_.clear();
      written_[job->Set.File] = digest;
    }
    if (job && buffers_.size() < 2) buffers_.push_back(std::move(job->Markers));
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
    // Stopping: the last try for the waiting entries has been made.
    if (!job && stopping_) return;
  }
}

}  // namespace punctara
