// Work of our own that runs off the window's thread: decoding the picture
// while its first rows show, decoding the next picture of a folder ahead,
// reading a folder's marker files, making the reduced copies for zooming out.
// A job never touches the document or a widget: it makes an immutable result
// and hands it to whoever posted it, who takes it over on their own thread in
// one step (and drops it when it is for a picture no longer shown). One
// scheduler serves every such job, so they share a few threads and the work
// the user waits for goes first.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace punctara {

// What the user waits for goes before what is done ahead of need.
enum class WorkPriority {
  Now,    // the picture being shown, its reduced copies
  Ahead,  // the next picture of a folder, counts of pictures not yet visited
};

// A posted job's cancel flag: the poster cancels, the job looks at it between
// steps and ends early. Cancelling a job that has not started takes it off
// the queue unrun.
class WorkTicket {
 public:
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> cancelled_{false};
};

class BackgroundWork {
 public:
  using Job = std::function<void(const WorkTicket&)>;

  // `threads` workers (at least 1); the default is the machine's cores, from
  // 2 to 4: one for the picture shown, one for what goes on beside it.
  explicit BackgroundWork(int threads = DefaultThreads());
  // Cancels every job, drops the queued ones and waits for the running ones.
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Queues the job behind those of its priority and ahead of every job of a
  // lower one. The ticket cancels it. A job that throws ends; what it threw
  // is dropped, so a job reports its failures through its result.
  std::shared_ptr<WorkTicket> Post(WorkPriority priority, Job job);
  // Blocks until no job is queued or running (tests and benchmarks).
  void WaitIdle();

  static int DefaultThreads();

 private:
  struct Entry {
    std::shared_ptr<WorkTicket> Ticket;
    Job Run;
  };
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Entry> now_;
  std::deque<Entry> ahead_;
  std::vector<std::shared_ptr<WorkTicket>> running_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace punctara
