// The reduced copies made in bands by background jobs; the last band to end
// makes the coarser levels and hands the copies over.
#include "image/BackgroundCopies.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace punctara {

// Where finished copies are handed over, closed when the maker goes: closing
// waits for a handing over in progress, so none reaches a receiver that is gone.
struct BackgroundCopies::Mailbox {
  std::mutex Mutex;
  Arrived Receiver;
};

// One making of the copies, shared by its band jobs.
struct BackgroundCopies::Build {
  Bitmap Picture;  // shares the picture's pixels until the last band ends
  std::shared_ptr<ReducedCopies> Copies;
  std::uint64_t Tag = 0;
  std::atomic<int> BandsLeft{0};
  std::atomic<bool> Failed{false};                   // a band ran out of memory
  std::atomic<bool> Stopped{false};                  // cancelled: every band ends and nothing is handed over
  std::vector<std::shared_ptr<WorkTicket>> Tickets;  // the poster's alone, to take queued bands off
  std::shared_ptr<Mailbox> Box;

  bool Cancelled(const WorkTicket& ticket) const {
    return ticket.Cancelled() || Stopped.load(std::memory_order_relaxed);
  }
};

namespace {

// Rows of the finest level made between two looks at the cancel flag.
constexpr std::int32_t kRowsPerLook = 64;

}  // namespace

int BackgroundCopies::DefaultBands() { return std::max(1, BackgroundWork::DefaultThreads() - 1); }

BackgroundCopies::BackgroundCopies(BackgroundWork& work, Arrived arrived)
    : work_(work), mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->Receiver = std::move(arrived);
}

BackgroundCopies::~BackgroundCopies() {
  Cancel();
  std::lock_guard lock(mailbox_->Mutex);
  mailbox_->Receiver = nullptr;
}

void BackgroundCopies::Cancel() {
  if (running_ == nullptr) return;
  running_->Stopped.store(true, std::memory_order_relaxed);
  for (const auto& ticket : running_->Tickets) ticket->Cancel();
  running_ = nullptr;
}

void BackgroundCopies::Start(const Bitmap& picture, std::uint64_t tag, int bands, std::size_t budget) {
  Cancel();
  auto build = std::make_shared<Build>();
  build->Picture = picture;
  build->Tag = tag;
  build->Box = mailbox_;
  try {
    build->Copies = ReducedCopies::Start(picture, budget);
  } catch (const std::bad_alloc&) {
    build->Copies = std::make_shared<ReducedCopies>();  // no levels: the view samples the picture
  }
  const std::int32_t height = build->Copies->FinestHeight();
  bands = std::clamp<int>(bands, 1, std::max<std::int32_t>(1, height / kRowsPerLook));
  build->BandsLeft.store(bands, std::memory_order_relaxed);
  std::vector<std::function<void(const WorkTicket&)>> jobs;
  for (int band = 0; band < bands; ++band) {
    const std::int32_t from = static_cast<std::int32_t>(std::int64_t{height} * band / bands);
    const std::int32_t to = static_cast<std::int32_t>(std::int64_t{height} * (band + 1) / bands);
    jobs.emplace_back([build, from, to](const WorkTicket& ticket) {
      try {
        for (std::int32_t y = from; y < to && !build->Cancelled(ticket); y += kRowsPerLook)
          build->Copies->MakeFinestRows(build->Picture, y, std::min(to, y + kRowsPerLook));
      } catch (const std::bad_alloc&) {
        build->Failed.store(true, std::memory_order_relaxed);
      }
      // The last band sees every other band's rows.
      if (build->BandsLeft.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
      build->Picture = Bitmap();
      if (build->Cancelled(ticket)) return;
      std::shared_ptr<const ReducedCopies> copies;
      try {
        if (build->Failed.load(std::memory_order_relaxed) || !build->Copies->MakeCoarserLevels(&ticket))
          copies = std::make_shared<const ReducedCopies>();
        else
          copies = std::move(build->Copies);
      } catch (const std::bad_alloc&) {
        copies = std::make_shared<const ReducedCopies>();
      }
      std::lock_guard lock(build->Box->Mutex);
      if (build->Cancelled(ticket)) return;
      if (build->Box->Receiver) build->Box->Receiver(std::move(copies), build->Tag);
    });
  }
  build->Tickets.reserve(jobs.size());
  running_ = build;
  for (auto& job : jobs) build->Tickets.push_back(work_.Post(WorkPriority::Now, std::move(job)));
}

}  // namespace punctara
