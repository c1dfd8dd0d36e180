// The scheduler of background jobs: two queues by priority, a few workers,
// cancel flags checked before a job starts and by the job as it goes.
#include "common/BackgroundWork.h"

#include <algorithm>

namespace punctara {

int BackgroundWork::DefaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 2u, 4u));
}

BackgroundWork::BackgroundWork(int threads) {
  const int count = std::max(threads, 1);
  threads_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
}

BackgroundWork::~BackgroundWork() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto* queue : {&now_, &ahead_}) {
      for (Entry& entry : *queue) entry.Ticket->Cancel();
      queue->clear();
    }
    for (auto& ticket : running_) ticket->Cancel();
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::shared_ptr<WorkTicket> BackgroundWork::Post(WorkPriority priority, Job job) {
  auto ticket = std::make_shared<WorkTicket>();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ticket->Cancel();
      return ticket;
    }
    (priority == WorkPriority::Now ? now_ : ahead_).push_back({ticket, std::move(job)});
  }
  wake_.notify_one();
  return ticket;
}

void BackgroundWork::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return now_.empty() && ahead_.empty() && running_.empty(); });
}

void BackgroundWork::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !now_.empty() || !ahead_.empty(); });
    if (stopping_) return;
    std::deque<Entry>& queue = now_.empty() ? ahead_ : now_;
    Entry entry = std::move(queue.front());
    queue.pop_front();
    if (entry.Ticket->Cancelled()) {
      if (now_.empty() && ahead_.empty() && running_.empty()) idle_.notify_all();
      continue;
    }
    running_.push_back(entry.Ticket);
    lock.unlock();
    try {
      entry.Run(*entry.Ticket);
    } catch (...) {
      // A job reports its failures through its result; nothing may leave a worker.
    }
    entry.Run = nullptr;  // what the job holds goes on this thread, outside the lock
    lock.lock();
    running_.erase(std::find(running_.begin(), running_.end(), entry.Ticket));
    if (now_.empty() && ahead_.empty() && running_.empty()) idle_.notify_all();
  }
}

}  // namespace punctara
