// The rows of a picture that a decoder is writing on a worker thread, as the
// window's thread may show them while more arrive: the store, how many rows
// from the top hold pixels to show (final ones or an early pass), and the lock
// that keeps a row from being read while an early pass in it is written over.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "image/Bitmap.h"

namespace punctara {

class PictureFeed {
 public:
  // Called on the decoder's thread when the store is laid out and whenever
  // more rows can be shown; it must
  // neither throw nor block (the window posts a repaint to its own thread).
  using RowsArrived = std::function<void()>;

  explicit PictureFeed(RowsArrived arrived = {}, std::int32_t wantedRows = 0)
      : arrived_(std::move(arrived)), wanted_(wantedRows) {}
  PictureFeed(const PictureFeed&) = delete;
  PictureFeed& operator=(const PictureFeed&) = delete;

  // Decoder's side. The store is laid out: `bitmap` shares the pixels the
  // decoder will write, at the picture's full size. Called at most once,
  // before any row is shown.
  void Laid(const Bitmap& bitmap);
  // Rows [0, rows) hold pixels that may be shown; everything written to them
  // before this call is seen by a reader that reads RowsShown() after it.
  // Counts never go down.
  void Show(std::int32_t rows);
  // Held while the decoder writes rows it has shown already (a later pass
  // over an early one); readers hold it while they read shown rows that way.
  std::mutex& RewriteLock() { return rewrite_; }
  // How many rows from the top an early pass should cover before the decoder
  // moves on to the rest (what the view shows first); 0 for all of them.
  std::int32_t WantedRows() const { return wanted_; }
  // The decoder looks at this between rows and ends early when it is set.
  bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

  // Reader's side. Whether the store is laid out, and the picture as it is:
  // the store's top RowsShown() rows (no copy), empty before Laid.
  bool IsLaid() const { return laid_.load(std::memory_order_acquire); }
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::int32_t RowsShown() const { return shown_.load(std::memory_order_acquire); }
  Bitmap ShownRows() const;
  // Lets go of the store, so that the finished picture is its only holder.
  void Release();

 private:
  RowsArrived arrived_;
  const std::int32_t wanted_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> laid_{false};
  std::atomic<std::int32_t> shown_{0};
  mutable std::mutex store_;  // guards bitmap_ itself, not its pixels
  Bitmap bitmap_;
  std::mutex rewrite_;
};

}  // namespace punctara
