// The window's side of a picture decoded in the background: the document
// follows the rows shown, the end is taken over on the window's thread.
#include "ArrivingPicture.h"

#include <QMetaObject>
#include <QTimer>

#include "common/Error.h"

namespace punctara {

ArrivingPicture::ArrivingPicture(Document& document, BackgroundWork& work, RowsArrived rowsArrived,
                                 std::function<void()> putBack, std::function<void(const std::string&)> failed,
                                 QObject* parent)
    : QObject(parent),
      document_(document),
      rowsArrived_(std::move(rowsArrived)),
      putBack_(std::move(putBack)),
      failed_(std::move(failed)),
      work_(work) {}

ArrivingPicture::~ArrivingPicture() {
  if (load_) load_->Cancel();
  // The decoders reach this object from their threads (the arrival call), so
  // none may still run once it is gone.
  work_.WaitIdle();
}

ArrivingPicture::Ahead ArrivingPicture::Start(const std::string& path, std::int32_t wantedRows, WorkPriority priority,
                                              ProgressSink* progress) {
  Ahead ahead;
  ahead.path_ = path;
  ahead.posted_ = std::make_shared<std::atomic<bool>>(false);
  // The job reaches this object only through a queued call, which Qt drops
  // once the object is gone; the workers stop before that. Rows of a picture
  // not shown (decoded ahead, or given way) are not looked at.
  auto arrived = [this, posted = ahead.posted_](bool ended) {
    // The end is taken at once, even within a frame of the last take.
    if (posted->exchange(true) && !ended) return;
    QMetaObject::invokeMethod(
        this,
        [this, posted] {
          if (posted == posted_) {
            TakeArrivals();
          } else {
            posted->store(false);
          }
        },
        Qt::QueuedConnection);
  };
  PictureLoad::Options options;
  options.Priority = priority;
  options.WantedRows = wantedRows;
  options.WaitForSize = priority == WorkPriority::Now;
  ahead.load_ = PictureLoad::Start(work_, path, arrived, options, progress, &document_.Image1Picture());
  return ahead;
}

void ArrivingPicture::Open(const std::string& path, std::int32_t wantedRows, ProgressSink* progress) {
  Show(Start(path, wantedRows, WorkPriority::Now, progress));
}

ArrivingPicture::Ahead ArrivingPicture::StartAhead(const std::string& path, std::int32_t wantedRows) {
  return Start(path, wantedRows, WorkPriority::Ahead, nullptr);
}

ArrivingPicture::Ahead ArrivingPicture::Begin(const std::string& path, std::int32_t wantedRows,
                                              ProgressSink* progress) {
  return Start(path, wantedRows, WorkPriority::Now, progress);
}

void ArrivingPicture::WaitForSize(const Ahead& ahead) {
  if (ahead.load_) ahead.load_->WaitForSize(nullptr, &document_.Image1Picture());
}

void ArrivingPicture::Show(Ahead ahead) {
  if (!ahead.load_) return;
  // A failure found before the size was known ends here, with nothing changed.
  ahead.load_->WaitForSize(nullptr, &document_.Image1Picture());
  // The new picture opens: the one under way gives way, and what it replaced
  // comes back before the new one replaces that.
  if (load_) {
    load_->Cancel();
    DropLoad();
    document_.FailOpenImage();
  }
  posted_ = ahead.posted_;
  std::shared_ptr<PictureLoad> load = std::move(ahead.load_);
  if (load->Finished()) {
    // Complete already; a failure after the size was known (the state was
    // put back above) is told as Open's would be.
    document_.InstallImage(ahead.path_, load->Take());
    return;
  }
  PictureFeed& feed = load->Feed();
  Bitmap shown = feed.ShownRows();
  rowsInPlace_ = shown.Height();
  load_ = std::move(load);
  document_.BeginOpenImage(ahead.path_, std::move(shown), {feed.Width(), feed.Height()});
}

void ArrivingPicture::DropLoad() {
  load_.reset();
  rowsInPlace_ = 0;
}

Bitmap ArrivingPicture::OverviewFor(const Zoom& zoom, int& denominator) {
  if (!load_) return {};
  // The coarsest reduction that still gives the view a pixel of its own for
  // every screen pixel; a huge picture's overview is kept to a sixteenth of
  // its pixels, so that it adds little to the memory the picture takes.
  constexpr std::int64_t kHuge = 100'000'000;
  const PictureFeed& feed = load_->Feed();
  const bool huge = std::int64_t{feed.Width()} * feed.Height() > kHuge;
  int wanted = 0;
  for (const int d : {8, 4, 2})
    if (zoom.Numerator() * d <= zoom.Denominator() && (d >= 4 || !huge)) {
      wanted = d;
      break;
    }
  if (wanted == 0) return {};
  PictureLoad::RequestOverview(load_, work_, wanted);
  return load_->Overview(denominator);
}

std::unique_lock<std::mutex> ArrivingPicture::HoldRows() {
  if (!load_) return {};
  return std::unique_lock(load_->Feed().RewriteLock());
}

void ArrivingPicture::TakeArrivals() {
  // Cleared before the rows are looked at, so that rows shown meanwhile post
  // a take of their own; a call that found no new rows (the store just laid
  // out) holds nothing back, so the first rows show the moment they arrive.
  posted_->store(false);
  if (!Arrived() || !load_) return;
  // The decoder posted meanwhile: that take comes next.
  if (posted_->exchange(true)) return;
  // The flag stays set for a frame, so a decoder putting out rows faster
  // than a screen can show them wakes this thread and repaints the view at
  // most once a frame instead of for every batch: the window's work while a
  // picture arrives stays small beside the decoding. What arrived meanwhile
  // is taken at the frame's end.
  QTimer::singleShot(kFrame, this, [this, posted = posted_] {
    if (posted != posted_) return;
    posted->store(false);
    if (!load_) return;
    const bool more = load_->Finished() || load_->Feed().RowsShown() > rowsInPlace_;
    // A decoder that saw the flag clear has posted the take itself.
    if (more && !posted->exchange(true)) TakeArrivals();
  });
}

bool ArrivingPicture::Arrived() {
  if (!load_) return false;
  if (load_->Finished()) {
    const std::string failure = Finish();
    if (rowsArrived_) rowsArrived_(0, document_.Image1Extent().Height);
    if (!failure.empty() && failed_) failed_(failure);
    return true;
  }
  Bitmap shown = load_->Feed().ShownRows();
  // Once decoding has ended the feed lets go of its rows; the end follows.
  if (shown.Height() <= rowsInPlace_) return false;
  const std::int32_t from = rowsInPlace_;
  rowsInPlace_ = shown.Height();
  document_.ShowMoreRows(std::move(shown));
  if (rowsArrived_) rowsArrived_(from, rowsInPlace_);
  return true;
}

std::string ArrivingPicture::Finish() {
  std::shared_ptr<PictureLoad> load = std::move(load_);
  DropLoad();
  try {
    document_.EndOpenImage(load->Take());
    return {};
  } catch (...) {
    const std::optional<std::string> message = FailureMessage(std::current_exception());
    document_.FailOpenImage();
    if (putBack_) putBack_();
    return message.value_or(std::string());
  }
}

void ArrivingPicture::WaitWhole(ProgressSink* progress) {
  if (!load_) return;
  load_->Wait(progress);
  const std::string failure = Finish();
  if (rowsArrived_) rowsArrived_(0, document_.Image1Extent().Height);
  if (!failure.empty()) throw Error(failure);
}

}  // namespace punctara
