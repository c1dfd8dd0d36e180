// Pixel storage of Bitmap: overflow-checked sizing, copy-on-write detaching
// and single-pixel colour reads.
#include "image/Bitmap.h"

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
// one call before the decoder writes them: a 24-megapixel picture otherwise
// takes some 18,000 page faults on its first write. They are not put on huge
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

#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

std::size_t PageRounded(std::size_t size) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

class LargeStores {
 public:
  static LargeStores& Instance() {
    static LargeStores* stores = new LargeStores;  // used by stores freed at exit too
    return *stores;
  }

  void ReleaseSpare() { DropSpare(); }

  std::shared_ptr<std::uint8_t[]> Allocate(std::size_t size) {
    const std::size_t length = PageRounded(size);
    void* p = TakeSpare(length);
    if (p == nullptr) {
      p = Map(length);
      if (p == nullptr) {
        // The spare may be what leaves no room.
        DropSpare();
        p = Map(length);
      }
      if (p == nullptr) throw std::bad_alloc();
      ::madvise(p, length, MADV_POPULATE_WRITE);  // older systems refuse it and fault page by page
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

std::shared_ptr<std::uint8_t[]> AllocateStore(std::size_t size) {
#ifdef __linux__
  if (size >= kLargeStoreFrom) return LargeStores::Instance().Allocate(size);
#endif
  return std::make_shared_for_overwrite<std::uint8_t[]>(size);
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

Bitmap::Bitmap(std::int32_t width, std::int32_t height, int bitsPerPixel, NoClear)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), bitsPerPixel_(bitsPerPixel) {
  stride_ = StrideFor(width_, bitsPerPixel_);
  if (width_ > 0 && stride_ == 0) throw std::bad_alloc();
  size_ = StoreSizeFor(width_, height_, bitsPerPixel_);
  if (size_ == 0 && width_ > 0 && height_ > 0) throw std::bad_alloc();
  pixels_ = AllocateStore(size_);
}

Bitmap::Bitmap(std::int32_t width, std::int32_t height, int bitsPerPixel)
    : Bitmap(width, height, bitsPerPixel, NoClear{}) {
  if (size_ != 0) std::memset(pixels_.get(), 0, size_);
}

Bitmap Bitmap::ForOverwrite(std::int32_t width, std::int32_t height, int bitsPerPixel) {
  Bitmap bitmap(width, height, bitsPerPixel, NoClear{});
  // Decoders write whole rows of pixels but never the padding after them.
  const std::size_t used = (static_cast<std::size_t>(bitmap.width_) * static_cast<std::size_t>(bitsPerPixel) + 7) / 8;
  if (used < bitmap.stride_) {
    for (std::int32_t y = 0; y < bitmap.height_; ++y) {
      std::memset(bitmap.pixels_.get() + static_cast<std::size_t>(y) * bitmap.stride_ + used, 0, bitmap.stride_ - used);
    }
  }
  return bitmap;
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

Colour Bitmap::PixelColour(std::int64_t x, std::int64_t y) const {
  if (IsEmpty() || x < 0 || y < 0 || x >= width_ || y >= height_) return kNoPixel;
  if (bitsPerPixel_ != 24 && bitsPerPixel_ != 32) return kNoPixel;
  const std::uint8_t* p = Row(static_cast<std::int32_t>(y)) + x * (bitsPerPixel_ / 8);
  return ColourOf(p[2], p[1], p[0]);
}

}  // namespace punctara
