#include "image/Bitmap.h"

#include <limits>
#include <new>

namespace punctara {

std::size_t Bitmap::StrideFor(std::int64_t width, int bitsPerPixel) {
  if (width < 0 || bitsPerPixel <= 0) return 0;
  const auto w = static_cast<std::uint64_t>(width);
  const auto bits = w * static_cast<std::uint64_t>(bitsPerPixel);
  if (bits / static_cast<std::uint64_t>(bitsPerPixel) != w) return 0;
  const std::uint64_t bytes = ((bits + 31) / 32) * 4;
  if (bytes > std::numeric_limits<std::size_t>::max() / 2) return 0;
  return static_cast<std::size_t>(bytes);
}

Bitmap::Bitmap(std::int32_t width, std::int32_t height, int bitsPerPixel)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), bitsPerPixel_(bitsPerPixel) {
  stride_ = StrideFor(width_, bitsPerPixel_);
  if (width_ > 0 && stride_ == 0) throw std::bad_alloc();
  const auto rows = static_cast<std::size_t>(height_);
  if (rows != 0 && stride_ > std::numeric_limits<std::size_t>::max() / rows) throw std::bad_alloc();
  pixels_ = std::make_shared<std::vector<std::uint8_t>>(stride_ * rows);
}

std::uint8_t* Bitmap::MutableData() {
  if (!pixels_) return nullptr;
  if (pixels_.use_count() > 1) pixels_ = std::make_shared<std::vector<std::uint8_t>>(*pixels_);
  return pixels_->data();
}

Colour Bitmap::PixelColour(std::int64_t x, std::int64_t y) const {
  if (IsEmpty() || x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
  const std::uint8_t* row = Row(static_cast<std::int32_t>(y));
  switch (bitsPerPixel_) {
    case 8: {
      const std::uint8_t index = row[x];
      if (index >= Palette.size()) return 0;
      const PaletteEntry& e = Palette[index];
      return Colour{e.Red} | Colour{e.Green} << 8 | Colour{e.Blue} << 16;
    }
    case 24:
    case 32: {
      const std::uint8_t* p = row + x * (bitsPerPixel_ / 8);
      return Colour{p[2]} | Colour{p[1]} << 8 | Colour{p[0]} << 16;
    }
    default:
      return 0xFFFFFFFF;
  }
}

}  // namespace punctara
