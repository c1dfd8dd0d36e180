// Open image for the window: the picture is decoded on the background
// scheduler, its size, the caption's name, the cleared table and the counters
// are in place at once, and the view shows rows as they arrive while the
// window stays live. Commands that need the whole picture wait for it here.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/BackgroundWork.h"
#include "common/Progress.h"
#include "document/Document.h"
#include "image/PictureLoad.h"
#include "image/Zoom.h"

namespace punctara {

class ArrivingPicture : public QObject {
 public:
  // `rowsArrived` repaints the view where rows [from, to) of the picture
  // show (0 to the height when the picture was replaced); `putBack` follows the document when a
  // failure put back what it held before the open (the caption); `failed`
  // shows the message of a failure found after the open returned, once.
  using RowsArrived = std::function<void(std::int32_t from, std::int32_t to)>;
  // The decoding runs on `work`, the window's one scheduler, which outlives
  // this object.
  ArrivingPicture(Document& document, BackgroundWork& work, RowsArrived rowsArrived, std::function<void()> putBack,
                  std::function<void(const std::string&)> failed, QObject* parent = nullptr);
  // Cancels what is under way and waits for the workers.
  ~ArrivingPicture() override;

  // Open image of `path`. A failure found before the picture's size is known
  // is thrown here and changes nothing; an open under way is cancelled once
  // the new one is known to open, and what it replaced comes back first.
  // `wantedRows`: rows from the top the view shows first.
  // `progress` follows the wait for the size (the whole decode, for formats
  // that arrive whole).
  void Open(const std::string& path, std::int32_t wantedRows, ProgressSink* progress = nullptr);
  // A picture decoded ahead of need (the next of a folder), on the same road:
  // StartAhead posts its decoding behind the picture shown without waiting
  // for anything; a file that will not open says so when WaitForSize or Show
  // reaches it. Show does what Open does with it, at once, whether its rows
  // are all in or still arriving.
  class Ahead {
   public:
    Ahead() = default;
    Ahead(Ahead&& other) noexcept = default;
    // A picture given up on (replaced, or never shown) stops decoding.
    Ahead& operator=(Ahead&& other) noexcept {
      if (this != &other) {
        Drop();
        path_ = std::move(other.path_);
        load_ = std::move(other.load_);
        posted_ = std::move(other.posted_);
      }
      return *this;
    }
    ~Ahead() { Drop(); }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
    const std::string& Path() const { return path_; }
    explicit operator bool() const { return load_ != nullptr; }

   private:
    void Drop() {
      if (load_) load_->Cancel();
      load_.reset();
    }
    friend class ArrivingPicture;
    std::string path_;
    std::shared_ptr<PictureLoad> load_;
    std::shared_ptr<std::atomic<bool>> posted_;
  };
  Ahead StartAhead(const std::string& path, std::int32_t wantedRows);
  // The open Open starts, as one to Show: posted ahead of other work, waiting
  // for the size (with `progress`) and throwing what Open would throw by then.
  Ahead Begin(const std::string& path, std::int32_t wantedRows, ProgressSink* progress = nullptr);
  // Waits until the picture's size is known, throwing what Open would throw
  // by then, so that a caller can find a picture that will not open before
  // it changes anything.
  void WaitForSize(const Ahead& ahead);
  void Show(Ahead ahead);
  // Waits, with `progress`, for the picture under way to be complete. When it
  // fails meanwhile, the document is put back and its message is thrown.
  void WaitWhole(ProgressSink* progress);
  bool Arriving() const { return load_ != nullptr; }
  // For a view at `zoom` while the picture arrives: its overview, decoded at
  // 1 / `denominator` when the zoom allows (asked for the first time here),
  // or an empty bitmap.
  Bitmap OverviewFor(const Zoom& zoom, int& denominator);
  // Held by the view while it reads the picture's rows.
  std::unique_lock<std::mutex> HoldRows();
  BackgroundWork& Work() { return work_; }

 private:
  // Posts the open of `path` with this window's arrival callback.
  Ahead Start(const std::string& path, std::int32_t wantedRows, WorkPriority priority, ProgressSink* progress);
  // Takes what arrived, then lets the decoder post again a frame later.
  void TakeArrivals();
  // Takes the rows shown since the last call, or the finished picture;
  // false when there was nothing new.
  bool Arrived();
  // Takes the finished picture over, or puts the document back on failure;
  // returns the failure's message, empty for none.
  std::string Finish();
  void DropLoad();

  Document& document_;
  RowsArrived rowsArrived_;
  std::function<void()> putBack_;
  std::function<void(const std::string&)> failed_;
  std::shared_ptr<PictureLoad> load_;
  // Set while a take of the rows is posted and not yet run, and for a frame
  // after each take, so a fast decoder posts one at a time.
  std::shared_ptr<std::atomic<bool>> posted_ = std::make_shared<std::atomic<bool>>(false);
  std::int32_t rowsInPlace_ = 0;
  static constexpr int kFrame = 16;  // milliseconds
  BackgroundWork& work_;
};

}  // namespace punctara
