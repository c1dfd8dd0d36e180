// Makes a picture's reduced copies on the background scheduler, from its
// pixels as they are when the work starts: the job holds a copy-on-write
// reference, so the pixels stay alive and unchanged whatever the picture's
// owner does meanwhile (writing to the picture detaches it from the job's
// pixels). The finest level is made in bands on several workers, the
// coarser ones by whichever band ends last, which hands the finished copies
// to `arrived` on its worker thread. Cancelled or destroyed, the maker never
// hands anything over again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/BackgroundWork.h"
#include "image/Bitmap.h"
#include "image/ReducedCopies.h"

namespace punctara {

class BackgroundCopies {
 public:
  // Called on a worker with the copies and the tag Start was given. The
  // receiver takes them over on its own thread (in Qt, by a queued call).
  using Arrived = std::function<void(std::shared_ptr<const ReducedCopies> copies, std::uint64_t tag)>;

  // The scheduler outlives the maker's jobs (it waits for running ones).
  BackgroundCopies(BackgroundWork& work, Arrived arrived);
  // Cancels; once it returns, `arrived` is not called again.
  ~BackgroundCopies();
  BackgroundCopies(const BackgroundCopies&) = delete;
  BackgroundCopies& operator=(const BackgroundCopies&) = delete;

  // Cancels what runs and starts making the copies of `picture` in `bands`
  // jobs (at least 1), within `budget` bytes; `tag` comes back with them.
  void Start(const Bitmap& picture, std::uint64_t tag, int bands = DefaultBands(),
             std::size_t budget = ReducedCopies::kBudgetBytes);
  // Drops the work in progress: its copies are not handed over.
  void Cancel();

  // As many bands as the scheduler has workers beside one left for other work.
  static int DefaultBands();

 private:
  struct Mailbox;
  struct Build;

  BackgroundWork& work_;
  std::shared_ptr<Mailbox> mailbox_;
  std::shared_ptr<Build> running_;
};

}  // namespace punctara
