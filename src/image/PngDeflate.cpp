// The slices are cut by rows alone, so the stream is the same whatever the
// number of threads. Workers take the next slice in turn, filter it into a
// buffer of their own and compress it with a compressor of their own; every
// slice but the last is then opened at its end (DeflateJoin) so the next one
// can follow. The calling thread hands the finished slices on in order, and
// a worker waits rather than run more than a few slices ahead of it, so the
// memory held is a few slices per thread, not the compressed picture.
//
// A picture of one slice, or a single thread, is done on the calling thread,
// which then reports progress row by row.
#include "image/PngDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "image/DeflateJoin.h"
#include "image/PngRowFilter.h"

namespace punctara {

namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

Compressor MakeCompressor(int level) {
  Compressor c(libdeflate_alloc_compressor(level));
  if (!c) throw std::bad_alloc();
  return c;
}

// The zlib header for deflate with a 32 KB window, its level hint taken from
// libdeflate's level the way libdeflate's own zlib wrapper gives it.
std::array<std::uint8_t, 2> ZlibHeader(int level) {
  const unsigned hint = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  const unsigned header = 0x7800 | hint << 6;
  const unsigned check = 31 - header % 31;
  return {0x78, static_cast<std::uint8_t>((header | check) & 0xFF)};
}

struct Slice {
  std::int32_t FirstRow = 0;
  std::int32_t Rows = 0;
  std::vector<std::uint8_t> Stream;  // raw deflate, opened at its end unless last
  std::uint32_t Adler = 1;
  std::uint64_t Length = 0;  // filtered bytes
  bool Done = false;
};

// One thread's tools: the filter's rows, the filtered slice, the compressor.
class SliceCompressor {
 public:
  SliceCompressor(const Bitmap& pixels, int level)
      : pixels_(pixels),
        rowBytes_(1 + static_cast<std::size_t>(pixels.Width()) * 3),
        filter_(static_cast<std::size_t>(pixels.Width())),
        compressor_(MakeCompressor(level)) {}

  // `onRow` is called after each row is filtered.
  template <typename OnRow>
  void Compress(Slice& slice, bool last, OnRow onRow) {
    filtered_.resize(rowBytes_ * static_cast<std::size_t>(slice.Rows));
    for (std::int32_t i = 0; i < slice.Rows; ++i) {
      const std::int32_t y = slice.FirstRow + i;
      filter_.Filter(pixels_.Row(y), y > 0 ? pixels_.Row(y - 1) : nullptr, filtered_.data() + rowBytes_ * i);
      onRow(y);
    }
    slice.Length = filtered_.size();
    slice.Adler = libdeflate_adler32(1, filtered_.data(), filtered_.size());
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor_.get(), filtered_.size());
    if (bound > outputSize_) {
      // Left unset: only the pages libdeflate writes are ever touched, a few
      // per slice for a flat picture.
      output_.reset(new std::uint8_t[bound]);
      outputSize_ = bound;
    }
    const std::size_t size =
        libdeflate_deflate_compress(compressor_.get(), filtered_.data(), filtered_.size(), output_.get(), bound);
    const std::span<const std::uint8_t> made(output_.get(), size);
    const std::optional<DeflateEnds> ends = size == 0 || last ? std::nullopt : FindDeflateEnds(made);
    slice.Stream.clear();
    if (size != 0 && (last || (ends && ends->Expanded == filtered_.size()))) {
      slice.Stream.reserve(size + 6);  // room for the empty stored block that opens the end
      slice.Stream.assign(made.begin(), made.end());
      if (!last) OpenDeflateEnd(slice.Stream, *ends);
    } else {
      // Never seen: libdeflate's bound is always enough and its streams
      // always walk. Stored data is still a sound stream.
      AppendStoredDeflate(slice.Stream, filtered_, last);
    }
  }

 private:
  const Bitmap& pixels_;
  std::size_t rowBytes_;
  PngRowFilter filter_;
  Compressor compressor_;
  std::vector<std::uint8_t> filtered_;
  std::unique_ptr<std::uint8_t[]> output_;
  std::size_t outputSize_ = 0;
};

// The slices, the workers' turn-taking and the first failure among them.
class SliceWork {
 public:
  SliceWork(const Bitmap& pixels, std::vector<Slice>& slices, int level, std::size_t ahead)
      : pixels_(pixels), slices_(slices), level_(level), ahead_(ahead) {}

  void Work() noexcept {
    try {
      SliceCompressor compressor(pixels_, level_);
      for (;;) {
        std::size_t index;
        {
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] { return stop_ || next_ >= slices_.size() || next_ < handed_ + ahead_; });
          if (stop_ || next_ >= slices_.size()) return;
          index = next_++;
          if (!spare_.empty()) {
            slices_[index].Stream = std::move(spare_.back());
            spare_.pop_back();
          }
        }
        compressor.Compress(slices_[index], index + 1 == slices_.size(), [](std::int32_t) {});
        std::lock_guard lock(mutex_);
        slices_[index].Done = true;
        changed_.notify_all();
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      stop_ = true;
      changed_.notify_all();
    }
  }

  // Waits until slice `index` is done; rethrows a worker's failure.
  void WaitFor(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failure_ || slices_[index].Done; });
    if (failure_) std::rethrow_exception(failure_);
  }

  // Slice `index` has been handed on; its buffer serves a later slice, as
  // fresh memory would cost the system's page faults each time.
  void Handed(std::size_t index) {
    std::lock_guard lock(mutex_);
    handed_ = index + 1;
    spare_.push_back(std::move(slices_[index].Stream));
    changed_.notify_all();
  }

  void Stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

 private:
  const Bitmap& pixels_;
  std::vector<Slice>& slices_;
  int level_;
  std::size_t ahead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  std::size_t handed_ = 0;
  std::vector<std::vector<std::uint8_t>> spare_;
  bool stop_ = false;
  std::exception_ptr failure_;
};

// Stops and joins the workers however the calling thread leaves.
class Workers {
 public:
  explicit Workers(SliceWork& work) : work_(work) {}
  ~Workers() {
    work_.Stop();
    for (std::thread& t : threads_) t.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Starts up to `count` threads; as many as the system gives, maybe none.
  void Start(int count) {
    for (int i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] { work_.Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  std::size_t Count() const { return threads_.size(); }

 private:
  SliceWork& work_;
  std::vector<std::thread> threads_;
};

int ThreadsFor(const PngDeflateOptions& options, std::size_t slices) {
  int threads = options.Threads;
  if (threads <= 0)
    threads = std::min(PngDeflateOptions::kDefaultThreads, static_cast<int>(std::thread::hardware_concurrency()));
  threads = std::clamp(threads, 1, PngDeflateOptions::kMaxThreads);
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), slices));
}

}  // namespace

void DeflatePngRows(const Bitmap& pixels, const std::function<void(std::span<const std::uint8_t>)>& write,
                    ProgressMeter& meter, const PngDeflateOptions& options) {
  const std::size_t rowBytes = 1 + static_cast<std::size_t>(pixels.Width()) * 3;
  const auto rowsPerSlice = static_cast<std::int32_t>(
      std::clamp<std::size_t>(options.SliceBytes / rowBytes, 1, std::numeric_limits<std::int32_t>::max()));
  std::vector<Slice> slices((pixels.Height() + rowsPerSlice - 1) / rowsPerSlice);
  for (std::size_t i = 0; i < slices.size(); ++i) {
    slices[i].FirstRow = static_cast<std::int32_t>(i) * rowsPerSlice;
    slices[i].Rows = std::min(rowsPerSlice, pixels.Height() - slices[i].FirstRow);
  }
  const auto header = ZlibHeader(options.Level);
  write(header);
  std::uint32_t adler = 1;
  const auto hand = [&](Slice& slice) {
    write(slice.Stream);
    adler = Adler32Combine(adler, slice.Adler, slice.Length);
    meter.Advance(static_cast<std::uint64_t>(slice.FirstRow) + static_cast<std::uint64_t>(slice.Rows));
  };

  const int threads = ThreadsFor(options, slices.size());
  SliceWork work(pixels, slices, options.Level, static_cast<std::size_t>(threads) + 2);
  Workers workers(work);
  if (threads > 1) workers.Start(threads);
  if (workers.Count() == 0) {
    SliceCompressor compressor(pixels, options.Level);
    for (std::size_t i = 0; i < slices.size(); ++i) {
      compressor.Compress(slices[i], i + 1 == slices.size(),
                          [&](std::int32_t y) { meter.Advance(static_cast<std::uint64_t>(y) + 1); });
      hand(slices[i]);
      if (i + 1 < slices.size()) slices[i + 1].Stream = std::move(slices[i].Stream);
    }
  } else {
    for (std::size_t i = 0; i < slices.size(); ++i) {
      work.WaitFor(i);
      hand(slices[i]);
      work.Handed(i);
    }
  }
  const std::uint8_t trailer[4] = {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
                                   static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
  write(trailer);
}

}  // namespace punctara
