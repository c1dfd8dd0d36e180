// The background scheduler: order by priority, cancelling, and its end.
#include "common/BackgroundWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>

namespace punctara {
namespace {

TEST(BackgroundWork, RunsWorkTheUserWaitsForBeforeWorkAhead) {
  BackgroundWork work(1);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::mutex mutex;
  std::string order;
  auto note = [&](char c) {
    std::lock_guard lock(mutex);
    order += c;
  };
  // The one worker is held by the first job while the others queue.
  std::promise<void> started;
  work.Post(WorkPriority::Ahead, [&, gate](const WorkTicket&) {
    started.set_value();
    gate.wait();
    note('0');
  });
  // Until the worker has taken the first job, a Now job posted below could overtake it, and the
  // order would not begin with 0.
  started.get_future().wait();
  work.Post(WorkPriority::Ahead, [&](const WorkTicket&) { note('a'); });
  work.Post(WorkPriority::Now, [&](const WorkTicket&) { note('N'); });
  work.Post(WorkPriority::Ahead, [&](const WorkTicket&) { note('b'); });
  work.Post(WorkPriority::Now, [&](const WorkTicket&) { note('M'); });
  release.set_value();
  work.WaitIdle();
  // Both Now jobs pass the earlier posted a, and within one priority the posting order holds: N
  // before M, a before b.
  EXPECT_EQ(order, "0NMab");
}

TEST(BackgroundWork, CancelledJobsDoNotStartAndRunningOnesSeeTheFlag) {
  BackgroundWork work(1);
  std::promise<void> started;
  std::atomic<bool> sawCancel{false};
  std::atomic<bool> ranCancelled{false};
  auto running = work.Post(WorkPriority::Now, [&](const WorkTicket& ticket) {
    started.set_value();
    while (!ticket.Cancelled()) std::this_thread::yield();
    sawCancel = true;
  });
  auto queued = work.Post(WorkPriority::Now, [&](const WorkTicket&) { ranCancelled = true; });
  // A job cancelled before it starts never runs, so sawCancel would stay false if the cancelling
  // came before this wait.
  started.get_future().wait();
  // The queued job goes first, while the only worker is still held by the running one. The other
  // way round, the worker could be freed and start it before its flag is set.
  queued->Cancel();
  running->Cancel();
  work.WaitIdle();
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(ranCancelled);
}

TEST(BackgroundWork, AJobThatThrowsLeavesTheWorkerRunning) {
  BackgroundWork work(1);
  std::atomic<int> after{0};
  work.Post(WorkPriority::Now, [](const WorkTicket&) { throw std::runtime_error("failed"); });
  work.Post(WorkPriority::Now, [&](const WorkTicket&) { ++after; });
  work.WaitIdle();
  EXPECT_EQ(after, 1);
}

TEST(BackgroundWork, EndingCancelsWhatRunsAndDropsWhatWaits) {
  std::atomic<bool> sawCancel{false};
  std::atomic<bool> ranQueued{false};
  std::promise<void> started;
  // Declared outside the block so that the ticket can still be asked after the scheduler has
  // ended.
  std::shared_ptr<WorkTicket> late;
  {
    BackgroundWork work(1);
    work.Post(WorkPriority::Now, [&](const WorkTicket& ticket) {
      started.set_value();
      while (!ticket.Cancelled()) std::this_thread::yield();
      sawCancel = true;
    });
    late = work.Post(WorkPriority::Ahead, [&](const WorkTicket&) { ranQueued = true; });
    // The first job must be running when the block closes, or it would be dropped like the second
    // and never see the flag.
    started.get_future().wait();
  }
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(ranQueued);
  EXPECT_TRUE(late->Cancelled());
}

}  // namespace
}  // namespace punctara
