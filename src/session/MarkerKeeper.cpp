// The marker files' writer thread and the rule of when to hand it the markers.
#include "session/MarkerKeeper.h"

#include <sys/stat.h>

#include <exception>

#include "common/Error.h"
#include "common/SafeFile.h"
#include "textio/MarkerTextFile.h"

namespace punctara {

MarkerKeeper::MarkerKeeper(StateReport report) : report_(std::move(report)), thread_([this] { Run(); }) {}

MarkerKeeper::~MarkerKeeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void MarkerKeeper::SetTarget(std::string markerFile) {
  target_ = std::move(markerFile);
  dirty_ = false;
  lastWrite_.reset();
}

std::optional<MarkerKeeper::Clock::duration> MarkerKeeper::DueIn(Clock::time_point now) const {
  if (!dirty_ || target_.empty()) return std::nullopt;
  if (!lastWrite_) return Clock::duration::zero();
  const Clock::duration since = now - *lastWrite_;
  return since >= kInterval ? Clock::duration::zero() : kInterval - since;
}

void MarkerKeeper::WriteDue(const MarkerTable& table, Clock::time_point now) {
  const auto due = DueIn(now);
  if (!due || *due > Clock::duration::zero()) return;
  WriteNow(table);
  lastWrite_ = now;
}

void MarkerKeeper::WriteNow(const MarkerTable& table) {
  if (!dirty_ || target_.empty()) return;
  const auto markers = table.Markers();
  Job job;
  job.Path = target_;
  job.MarkerCopy = std::make_shared<const std::vector<Marker>>(markers.begin(), markers.end());
  Submit(std::move(job));
  dirty_ = false;
}

void MarkerKeeper::WriteState(std::string path, FolderState state) {
  Job job;
  job.Path = std::move(path);
  job.State = true;
  job.StateValue = std::move(state);
  Submit(std::move(job));
}

void MarkerKeeper::Submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (!job.State) {
      job.Serial = ++serial_;
      unwritten_[job.Path] = {job.MarkerCopy, job.Serial};
    }
    if (!writing_) return;
    // A file handed over again before its write began is written once, in
    // its newest state.
    bool replaced = false;
    for (Job& waiting : jobs_) {
      if (waiting.Path == job.Path) {
        waiting = std::move(job);
        replaced = true;
        break;
      }
    }
    if (!replaced) jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void MarkerKeeper::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void MarkerKeeper::SetWriting(bool writing) {
  std::lock_guard lock(mutex_);
  writing_ = writing;
}

std::shared_ptr<const std::vector<Marker>> MarkerKeeper::Unwritten(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = unwritten_.find(path);
  return found == unwritten_.end() ? nullptr : found->second.MarkerCopy;
}

bool MarkerKeeper::Failed() const {
  std::lock_guard lock(mutex_);
  return !failing_.empty();
}

void MarkerKeeper::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) break;  // stopping, and everything handed over is written
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    std::string failure;
    try {
      // A link planted where the file belongs would have the write land
      // wherever it points; the file's own place is the only one written.
      struct stat st {};
      if (::lstat(job.Path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        throw Error("a symbolic link stands where the file belongs");
      if (job.State) {
        WriteFolderState(job.Path, job.StateValue);
      } else {
        // Never waiting on a FIFO planted in a marker file's place.
        SafeFile file(FileWait::Refused);
        WriteMarkerTextFile(job.Path, *job.MarkerCopy, file);
      }
    } catch (const std::exception& e) {
      failure = (job.State ? "The folder's state cannot be kept in " : "The markers cannot be kept in ") + job.Path +
                ": " + e.what();
    }
    lock.lock();
    if (failure.empty() && !job.State) {
      const auto held = unwritten_.find(job.Path);
      if (held != unwritten_.end() && held->second.Serial == job.Serial) unwritten_.erase(held);
    }
    const bool wasFailing = !failing_.empty();
    if (failure.empty()) {
      failing_.erase(job.Path);
    } else {
      failing_.insert(job.Path);
    }
    // Told when the first file fails, and again only once every file that
    // failed has been written since.
    if (failing_.empty() == wasFailing && report_) {
      // Told before Flush returns, so whoever waits for the writes hears of them.
      lock.unlock();
      report_(failure);
      lock.lock();
    }
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

}  // namespace punctara
