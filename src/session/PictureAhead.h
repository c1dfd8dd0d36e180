// Decodes the next picture of a folder in the background while the user
// counts, so Next shows it at once. At most one picture is held ahead. Used
// from one thread (the window's); the decode runs on the scheduler.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/BackgroundWork.h"
#include "image/Picture.h"

namespace punctara {

class PictureAhead {
 public:
  explicit PictureAhead(BackgroundWork& work) : work_(work) {}
  // Cancels what is being decoded; a decode under way ends on its own.
  ~PictureAhead();
  PictureAhead(const PictureAhead&) = delete;
  PictureAhead& operator=(const PictureAhead&) = delete;

  // Starts decoding `path` (WorkPriority::Ahead), dropping any other picture
  // held or being decoded; nothing when it is the one already.
  void Prefetch(const std::string& path);
  // The decoded picture of `path`, waiting for a decode of it under way, or
  // nothing when another picture was fetched, its decode has not begun (it
  // is cancelled: the caller reads the file at once rather than queue behind
  // other work) or the decode failed (the caller opens the file itself and
  // so shows its message).
  std::optional<Picture> Take(const std::string& path);
  // Drops what is held or being decoded.
  void Drop();

 private:
  // Shared with the job, so a slot dropped while its decode runs lives on
  // until the job ends.
  struct Slot {
    std::string Path;
    std::shared_ptr<WorkTicket> Ticket;
    std::mutex Mutex;
    std::condition_variable Finished;
    bool Started = false;
    bool Done = false;
    std::optional<Picture> Result;
  };
  BackgroundWork& work_;
  std::shared_ptr<Slot> slot_;
};

}  // namespace punctara
