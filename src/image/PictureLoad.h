// Opens a picture file on the background scheduler, so that the window shows
// the rows decoded so far while the rest follows: the picture's size is known
// as soon as the header is read, the rows come through a PictureFeed, and the
// finished picture (the same pixels, no copy) is taken over at the end.
// The picture shown and a picture decoded ahead go the same way; only the
// priority and who takes the result differ.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/BackgroundWork.h"
#include "common/Progress.h"
#include "image/Picture.h"
#include "image/PictureFeed.h"

namespace punctara {

class PictureLoad {
 public:
  // Called on the worker when more rows can be shown and when the load ends
  // (`ended`: complete or failed, so a taker that spaces its takes out
  // should not wait for this one); it must neither throw nor block.
  using Arrived = std::function<void(bool ended)>;

  struct Options {
    WorkPriority Priority = WorkPriority::Now;
    // Rows from the top an early pass covers first (see PictureFeed).
    std::int32_t WantedRows = 0;
    // Whether Start waits for the size (a picture decoded ahead of need
    // does not; WaitForSize waits when it is to be shown).
    bool WaitForSize = true;
  };

  // Posts the open of `path` (as OpenImageInto reads it) and waits until the
  // picture's store is laid out or the open has ended. A failure found by
  // then (above all one before the size is known: a file that cannot be
  // opened, a header refused) is thrown here, as OpenImageInto throws it. `progress` hears the decoder's reports while
  // this waits (a format that arrives whole is decoded within the wait).
  // `target`, the picture the open is for, undergoes what such a failed open
  // does to a picture (an empty JPEG makes an empty picture a 0 x 0 bitmap).
  static std::shared_ptr<PictureLoad> Start(BackgroundWork& work, const std::string& path, Arrived arrived,
                                            const Options& options, ProgressSink* progress = nullptr,
                                            Picture* target = nullptr);
  static std::shared_ptr<PictureLoad> Start(BackgroundWork& work, const std::string& path, Arrived arrived = {}) {
    return Start(work, path, std::move(arrived), Options{});
  }
  // Waits, as Start does, until the store is laid out or the open has ended;
  // throws a failure found by then.
  void WaitForSize(ProgressSink* progress = nullptr, Picture* target = nullptr);
  ~PictureLoad();
  PictureLoad(const PictureLoad&) = delete;
  PictureLoad& operator=(const PictureLoad&) = delete;

  const std::string& Path() const { return path_; }
  // The rows decoded so far; for formats that arrive whole, not laid out
  // until the end.
  PictureFeed& Feed() { return feed_; }
  // Whether the decoding has ended, by success, failure or cancel.
  bool Finished() const;
  // For a view zoomed out while the picture arrives: a JPEG's overview
  // decoded at 1 / `denominator` (2, 4 or 8) by another job, which the view
  // shows where rows have not arrived yet; it ends early once the picture is
  // complete. Other formats, and later requests, do nothing.
  static void RequestOverview(const std::shared_ptr<PictureLoad>& load, BackgroundWork& work, int denominator);
  // The overview, empty until it is decoded, and its scale's denominator.
  Bitmap Overview(int& denominator) const;
  // Waits for the end, telling `progress` the rows shown meanwhile.
  void Wait(ProgressSink* progress = nullptr);
  // Waits for the end and returns the picture; throws what the open threw
  // (SilentAbort when cancelled). Only once.
  Picture Take();
  // The decoder stops at its next row; Take then throws SilentAbort.
  void Cancel() { feed_.Cancel(); }

 private:
  PictureLoad(std::string path, Arrived arrived, std::int32_t wantedRows);
  void Run();
  void Wake(bool ended);
  void RowsArrived();

  // The decoder's reports, kept for the waiting thread to pass on.
  class Relay final : public ProgressSink {
   public:
    void Progress(std::uint64_t done, std::uint64_t total) noexcept override {
      total_.store(total, std::memory_order_relaxed);
      done_.store(done, std::memory_order_relaxed);
    }
    void PassOn(ProgressSink& sink, std::uint64_t& last) const noexcept {
      const std::uint64_t done = done_.load(std::memory_order_relaxed);
      const std::uint64_t total = total_.load(std::memory_order_relaxed);
      if (total == 0 || done <= last) return;
      last = done;
      sink.Progress(done, total);
    }

   private:
    std::atomic<std::uint64_t> done_{0}, total_{0};
  };

  const std::string path_;
  Relay relay_;
  Arrived arrived_;
  PictureFeed feed_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> laidTold_{false};
  bool finished_ = false;
  bool madeBitmap_ = false;
  bool overviewAsked_ = false;
  Bitmap overview_;
  int overviewDenominator_ = 1;  // the failed open had made its picture a bitmap
  Picture result_;
  std::exception_ptr failure_;
};

}  // namespace punctara
