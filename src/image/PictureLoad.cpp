// A picture decoded on a worker: the open, its waits and its one result.
#include "image/PictureLoad.h"

#include <chrono>

#include "common/Error.h"
#include "common/FileDescriptor.h"
#include "common/FileIo.h"
#include "image/ImageFiles.h"
#include "image/ImageFormat.h"
#include "image/JpegReader.h"

namespace punctara {

PictureLoad::PictureLoad(std::string path, Arrived arrived, std::int32_t wantedRows)
    : path_(std::move(path)), arrived_(std::move(arrived)), feed_([this] { RowsArrived(); }, wantedRows) {}

void PictureLoad::RowsArrived() {
  // Only the start waits for the rows, for the first call, which lays the
  // store out; waking it on every batch of rows would cost the decoder.
  if (!laidTold_.exchange(true, std::memory_order_relaxed)) {
    Wake(false);
    return;
  }
  if (arrived_) arrived_(false);
}

PictureLoad::~PictureLoad() = default;

std::shared_ptr<PictureLoad> PictureLoad::Start(BackgroundWork& work, const std::string& path, Arrived arrived,
                                                const Options& options, ProgressSink* progress, Picture* target) {
  std::shared_ptr<PictureLoad> load(new PictureLoad(path, std::move(arrived), options.WantedRows));
  // The job holds the load, so an owner that lets go early does not pull it
  // from under the decoder.
  work.Post(options.Priority, [load](const WorkTicket&) { load->Run(); });
  if (options.WaitForSize) load->WaitForSize(progress, target);
  return load;
}

void PictureLoad::WaitForSize(ProgressSink* progress, Picture* target) {
  std::unique_lock lock(mutex_);
  const auto ready = [&] { return finished_ || feed_.IsLaid(); };
  std::uint64_t reported = 0;
  constexpr auto kReportEvery = std::chrono::milliseconds(20);
  while (!changed_.wait_for(lock, kReportEvery, ready)) {
    if (progress == nullptr) continue;
    // The feedback may pump events, so the lock is not held meanwhile.
    lock.unlock();
    relay_.PassOn(*progress, reported);
    lock.lock();
  }
  if (progress != nullptr && finished_) relay_.PassOn(*progress, reported);
  if (finished_ && failure_) {
    if (target != nullptr && madeBitmap_) target->EnsureBitmap();
    std::rethrow_exception(failure_);
  }
}

void PictureLoad::Run() {
  Picture picture;
  std::exception_ptr failure;
  try {
    if (feed_.Cancelled()) throw SilentAbort();
    OpenImageInto(picture, path_, &relay_, &feed_);
  } catch (...) {
    failure = std::current_exception();
  }
  // The finished picture is the one holder of its store from here on.
  feed_.Release();
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    overview_ = Bitmap();
    madeBitmap_ = failure && !picture.IsEmpty();
    result_ = std::move(picture);
    failure_ = failure;
  }
  Wake(true);
}

void PictureLoad::Wake(bool ended) {
  {
    // Taken so that a waiter between its test and its wait does not miss this.
    std::lock_guard lock(mutex_);
  }
  changed_.notify_all();
  if (arrived_) arrived_(ended);
}

void PictureLoad::RequestOverview(const std::shared_ptr<PictureLoad>& load, BackgroundWork& work, int denominator) {
  if (ImageFormatOf(load->path_) != ImageFormat::Jpeg) return;
  {
    std::lock_guard lock(load->mutex_);
    if (load->overviewAsked_ || load->finished_) return;
    load->overviewAsked_ = true;
  }
  work.Post(WorkPriority::Now, [load, denominator](const WorkTicket&) {
    Bitmap overview;
    try {
      std::uint64_t size = 0;
      const FileDescriptor file(OpenWholeFile(load->path_, size));
      overview =
          DecodeJpegOverview(file.Fd(), denominator, [&load] { return load->feed_.Cancelled() || load->Finished(); });
    } catch (...) {
      // The picture's own decoding reports what is wrong with the file.
      return;
    }
    if (overview.IsEmpty()) return;
    {
      std::lock_guard lock(load->mutex_);
      if (load->finished_) return;
      load->overview_ = std::move(overview);
      load->overviewDenominator_ = denominator;
    }
    if (load->arrived_) load->arrived_(false);
  });
}

Bitmap PictureLoad::Overview(int& denominator) const {
  std::lock_guard lock(mutex_);
  denominator = overviewDenominator_;
  return overview_;
}

bool PictureLoad::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void PictureLoad::Wait(ProgressSink* progress) {
  std::unique_lock lock(mutex_);
  // The feedback follows the rows shown; it may pump events, so the lock is
  // not held while it is told.
  constexpr auto kReportEvery = std::chrono::milliseconds(20);
  while (!changed_.wait_for(lock, kReportEvery, [this] { return finished_; })) {
    if (progress == nullptr) continue;
    lock.unlock();
    const std::int32_t height = feed_.IsLaid() ? feed_.Height() : 0;
    if (height > 0)
      progress->Progress(static_cast<std::uint64_t>(feed_.RowsShown()), static_cast<std::uint64_t>(height));
    lock.lock();
  }
}

Picture PictureLoad::Take() {
  Wait();
  std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
  return std::move(result_);
}

}  // namespace punctara
