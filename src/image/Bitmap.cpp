// Pixel storage of Bitmap: overflow-checked sizing, copy-on-write detaching
// and single-pixel colour reads.
#include "image/Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#endif

#include "common/MemoryBudget.h"

namespace punctara {

namespace {

// Large stores are mapped from the system directly and filled with pages in
// one call before they are written: a 24-megapixel picture otherwise takes
// some 18,000 page faults on its first write. A decoder's store gets its pages
// in chunks of kReadyChunk just ahead of the rows it decodes instead, so a
// declared size the data never fill costs no memory. They are not put on huge
// pages: where the system compacts memory for them on demand (the usual
// setting), a fragmented machine stalls for up to seconds in that
// compaction.
//
// The last large store freed is kept as a spare for the next large picture of
// about its size, so that opening picture after picture does not take fresh
// memory from the system, which clears every page of it, each time. The spare
// is handed back lazily (the system reclaims its pages only when memory runs
// short), so it costs nothing when the memory is needed elsewhere.
constexpr std::size_t kLargeStoreFrom = std::size_t{8} << 20;
constexpr std::size_t kReadyChunk = std::size_t{8} << 20;

#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

std::size_t PageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

std::size_t PageRounded(std::size_t size) {
  const std::size_t page = PageSize();
  return (size + page - 1) / page * page;
}

// Gives pages to bytes [from, to) of a mapped store in one call.
void Populate(std::uint8_t* store, std::size_t from, std::size_t to) {
  const std::size_t page = PageSize();
  from = from / page * page;
  to = PageRounded(to);
  if (to > from) ::madvise(store + from, to - from, MADV_POPULATE_WRITE);  // older systems fault page by page
}

class LargeStores {
 public:
  static LargeStores& Instance() {
    static LargeStores* stores = new LargeStores;  // used by stores freed at exit too
    return *stores;
  }

  void ReleaseSpare() { DropSpare(); }

  // `fresh` tells whether the store came from the system (all zero) rather
  // than from the spare. Without `populate` a fresh store has no pages yet.
  std::shared_ptr<std::uint8_t[]> Allocate(std::size_t size, bool populate, bool& fresh) {
    const std::size_t length = PageRounded(size);
    void* p = TakeSpare(length);
    fresh = p == nullptr;
    if (p == nullptr) {
      p = Map(length);
      if (p == nullptr) {
        // The spare may be what leaves no room.
        DropSpare();
        p = Map(length);
      }
      if (p == nullptr) throw std::bad_alloc();
      if (populate) Populate(static_cast<std::uint8_t*>(p), 0, length);
    }
    return std::shared_ptr<std::uint8_t[]>(static_cast<std::uint8_t*>(p),
                                           [this, length](std::uint8_t* q) { Release(q, length); });
  }

 private:
  static void* Map(std::size_t length) {
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }

  // A spare no more than an eighth larger than asked for.
  void* TakeSpare(std::size_t length) {
    std::lock_guard lock(mutex_);
    if (spare_ == nullptr || spareLength_ < length || spareLength_ - length > length / 8) return nullptr;
    void* p = spare_;
    if (spareLength_ > length) ::munmap(static_cast<std::uint8_t*>(p) + length, spareLength_ - length);
    SetSpare(nullptr, 0);
    return p;
  }

  void DropSpare() {
    std::lock_guard lock(mutex_);
    if (spare_ != nullptr) ::munmap(spare_, spareLength_);
    SetSpare(nullptr, 0);
  }

  void Release(void* p, std::size_t length) {
    ::madvise(p, length, MADV_FREE);
    std::lock_guard lock(mutex_);
    if (spare_ != nullptr) ::munmap(spare_, spareLength_);
    SetSpare(p, length);
  }

  // The memory rule counts the spare as room to be had.
  void SetSpare(void* p, std::size_t length) {
    spare_ = p;
    spareLength_ = length;
    SetSpareMemory(length);
  }

  std::mutex mutex_;
  void* spare_ = nullptr;
  std::size_t spareLength_ = 0;
};
#endif

// A store of `size` bytes; `fresh` tells whether it is known to be all zero
// (pages fresh from the system), `populate` whether such pages are given now.
std::shared_ptr<std::uint8_t[]> AllocateStore(std::size_t size, bool populate, bool& fresh) {
#ifdef __linux__
  if (size >= kLargeStoreFrom) return LargeStores::Instance().Allocate(size, populate, fresh);
#endif
  (void)populate;
  fresh = false;
  return std::make_shared_for_overwrite<std::uint8_t[]>(size);
}

std::shared_ptr<std::uint8_t[]> AllocateStore(std::size_t size) {
  bool fresh = false;
  return AllocateStore(size, true, fresh);
}

}  // namespace

void Bitmap::ReleaseSpareStore() {
#ifdef __linux__
  LargeStores::Instance().ReleaseSpare();
#endif
}

std::size_t Bitmap::StrideFor(std::int64_t width, int bitsPerPixel) {
  if (width < 0 || bitsPerPixel <= 0) return 0;
  const auto w = static_cast<std::uint64_t>(width);
  const auto bits = w * static_cast<std::uint64_t>(bitsPerPixel);
  if (bits / static_cast<std::uint64_t>(bitsPerPixel) != w) return 0;
  const std::uint64_t bytes = ((bits + 31) / 32) * 4;
  if (bytes > std::numeric_limits<std::size_t>::max() / 2) return 0;
  return static_cast<std::size_t>(bytes);
}

std::size_t Bitmap::StoreSizeFor(std::int64_t width, std::int64_t height, int bitsPerPixel) {
  if (height < 0) return 0;
  const std::size_t stride = StrideFor(width, bitsPerPixel);
  const auto rows = static_cast<std::uint64_t>(height);
  if (rows != 0 && stride > std::numeric_limits<std::size_t>::max() / 2 / rows) return 0;
  return stride * static_cast<std::size_t>(rows);
}

Bitmap::Bitmap(std::int32_t width, std::int32_t height, int bitsPerPixel, NoClear, bool populate)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), bitsPerPixel_(bitsPerPixel) {
  stride_ = StrideFor(width_, bitsPerPixel_);
  if (width_ > 0 && stride_ == 0) throw std::bad_alloc();
  size_ = StoreSizeFor(width_, height_, bitsPerPixel_);
  if (size_ == 0 && width_ > 0 && height_ > 0) throw std::bad_alloc();
  pixels_ = AllocateStore(size_, populate, freshPages_);
  readyRows_ = height_;
}

Bitmap::Bitmap(std::int32_t width, std::int32_t height, int bitsPerPixel)
    : Bitmap(width, height, bitsPerPixel, NoClear{}) {
  if (size_ != 0 && !freshPages_) std::memset(pixels_.get(), 0, size_);
}

void Bitmap::ClearPadding(std::int32_t from, std::int32_t to) {
  // Decoders write whole rows of pixels but never the padding after them.
  const std::size_t used = (static_cast<std::size_t>(width_) * static_cast<std::size_t>(bitsPerPixel_) + 7) / 8;
  if (used >= stride_) return;
  for (std::int32_t y = from; y < to; ++y) {
    std::memset(pixels_.get() + static_cast<std::size_t>(y) * stride_ + used, 0, stride_ - used);
  }
}

Bitmap Bitmap::ForOverwrite(std::int32_t width, std::int32_t height, int bitsPerPixel) {
  Bitmap bitmap(width, height, bitsPerPixel, NoClear{});
  if (!bitmap.freshPages_) bitmap.ClearPadding(0, bitmap.height_);
  return bitmap;
}

Bitmap Bitmap::ForRowsInOrder(std::int32_t width, std::int32_t height, int bitsPerPixel, bool cleared) {
  Bitmap bitmap(width, height, bitsPerPixel, NoClear{}, false);
  bitmap.clearRows_ = cleared;
  bitmap.readyRows_ = 0;
  // A store below the large size is ordinary memory: made ready at once.
  if (bitmap.size_ < kLargeStoreFrom) bitmap.ReadyMore(bitmap.height_ - 1);
  return bitmap;
}

void Bitmap::ReadyMore(std::int32_t y) {
  if (y >= height_) y = height_ - 1;
  const std::int32_t from = readyRows_;
  if (y < from) return;
  const std::size_t chunkRows = stride_ == 0 ? 1 : std::max<std::size_t>(1, kReadyChunk / stride_);
  const auto to = static_cast<std::int32_t>(std::min<std::int64_t>(
      height_, std::max<std::int64_t>(std::int64_t{y} + 1, std::int64_t{from} + static_cast<std::int64_t>(chunkRows))));
  std::uint8_t* first = pixels_.get() + static_cast<std::size_t>(from) * stride_;
  const std::size_t bytes = static_cast<std::size_t>(to - from) * stride_;
  if (freshPages_) {
#ifdef __linux__
    Populate(pixels_.get(), static_cast<std::size_t>(from) * stride_, static_cast<std::size_t>(to) * stride_);
#endif
  } else if (clearRows_) {
    std::memset(first, 0, bytes);
  } else {
    ClearPadding(from, to);
  }
  readyRows_ = to;
}

Bitmap Bitmap::Filled(std::int32_t width, std::int32_t height, int bitsPerPixel, Colour colour) {
  Bitmap bitmap = ForOverwrite(width, height, bitsPerPixel);
  if (bitmap.IsEmpty()) return bitmap;
  const std::uint8_t pixel[4] = {BlueOf(colour), GreenOf(colour), RedOf(colour), 0};
  const std::size_t step = static_cast<std::size_t>(bitsPerPixel) / 8;
  std::uint8_t* first = bitmap.pixels_.get();
  for (std::int32_t x = 0; x < bitmap.width_; ++x) std::memcpy(first + x * step, pixel, step);
  for (std::int32_t y = 1; y < bitmap.height_; ++y) {
    std::memcpy(first + static_cast<std::size_t>(y) * bitmap.stride_, first, bitmap.stride_);
  }
  return bitmap;
}

std::uint8_t* Bitmap::MutableData() {
  if (!pixels_) return nullptr;
  if (pixels_.use_count() > 1) {
    auto copy = AllocateStore(size_);
    if (size_ != 0) std::memcpy(copy.get(), pixels_.get(), size_);
    pixels_ = std::move(copy);
  }
  return pixels_.get();
}

Bitmap Bitmap::TopRows(std::int32_t rows) const {
  Bitmap top = *this;
  top.height_ = std::clamp(rows, 0, height_);
  top.size_ = static_cast<std::size_t>(top.height_) * stride_;
  top.readyRows_ = top.height_;
  if (top.height_ == 0) top.pixels_.reset();
  return top;
}

Colour Bitmap::PixelColour(std::int64_t x, std::int64_t y) const {
  if (IsEmpty() || x < 0 || y < 0 || x >= width_ || y >= height_) return kNoPixel;
  if (bitsPerPixel_ != 24 && bitsPerPixel_ != 32) return kNoPixel;
  const std::uint8_t* p = Row(static_cast<std::int32_t>(y)) + x * (bitsPerPixel_ / 8);
  return ColourOf(p[2], p[1], p[0]);
}

}  // namespace punctara
