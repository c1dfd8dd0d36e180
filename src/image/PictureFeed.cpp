// Publication of decoded rows from the decoder's thread to the window's.
#include "image/PictureFeed.h"

namespace punctara {

void PictureFeed::Laid(const Bitmap& bitmap) {
  {
    // The lock ends before arrived_ runs, so a callback may call Width() or ShownRows() without
    // deadlocking on store_.
    std::lock_guard lock(store_);
    bitmap_ = bitmap;
  }
  laid_.store(true, std::memory_order_release);
  if (arrived_) arrived_();
}

void PictureFeed::Show(std::int32_t rows) {
  // Relaxed is enough because only the decoder's thread stores shown_; after Show(8), Show(5)
  // returns here without a callback.
  if (rows <= shown_.load(std::memory_order_relaxed)) return;
  shown_.store(rows, std::memory_order_release);
  if (arrived_) arrived_();
}

std::int32_t PictureFeed::Width() const {
  std::lock_guard lock(store_);
  return bitmap_.Width();
}

std::int32_t PictureFeed::Height() const {
  std::lock_guard lock(store_);
  return bitmap_.Height();
}

Bitmap PictureFeed::ShownRows() const {
  const std::int32_t rows = RowsShown();
  std::lock_guard lock(store_);
  return bitmap_.TopRows(rows);
}

void PictureFeed::Release() {
  std::lock_guard lock(store_);
  // Neither laid_ nor shown_ is reset, so IsLaid() stays true afterwards.
  bitmap_ = Bitmap();
}

}  // namespace punctara
