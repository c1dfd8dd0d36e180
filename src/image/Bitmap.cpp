// Pixel storage of Bitmap: overflow-checked sizing, copy-on-write detaching
// and single-pixel colour reads.
#include "image/Bitmap.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace punctara {

namespace {

// Large stores go on huge pages where the system offers them: a 24-megapixel
// picture otherwise takes some 18,000 page faults on its first write, which
// costs more than decoding it.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeStoreFrom = std::size_t{8} << 20;

std::shared_ptr<std::uint8_t[]> AllocateStore(std::size_t size) {
  if (size < kHugeStoreFrom) return std::make_shared_for_overwrite<std::uint8_t[]>(size);
  const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(p, rounded, MADV_HUGEPAGE);
#endif
  return std::shared_ptr<std::uint8_t[]>(static_cast<std::uint8_t*>(p), [](std::uint8_t* q) { std::free(q); });
}

}  // namespace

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
