// A picture in memory: width, height, bits per pixel (8 indexed, 24 blue-green-
// red, 32 blue-green-red-unused), rows top-down and padded to 4 bytes so a
// QImage can wrap them without a copy, plus the palette and header style the
// BMP writer needs. Pixels are shared copy-on-write: copying a Bitmap costs
// nothing until one of the copies is written to. Row padding bytes are 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/Colour.h"

namespace punctara {

enum class HeaderStyle { Windows, Os2 };

struct PaletteEntry {
  std::uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
};

class Bitmap {
 public:
  // An empty 0 x 0 bitmap.
  Bitmap() = default;
  // A bitmap of the given size with all pixel bytes 0. Throws std::bad_alloc
  // when the size cannot be held; readers turn that into their own message.
  Bitmap(std::int32_t width, std::int32_t height, int bitsPerPixel);
  // A bitmap whose pixel bytes are left unset (only the row padding is 0),
  // for decoders that write every pixel: a large picture is not cleared twice.
  static Bitmap ForOverwrite(std::int32_t width, std::int32_t height, int bitsPerPixel);
  // A bitmap whose rows are made ready only as a decoder reaches them
  // (ReadyThrough): a large store is reserved whole but takes memory from the
  // system a few megabytes at a time, so a file that declares more rows than
  // it holds costs the rows it delivered, not the rows it declared. Rows not
  // yet made ready must not be touched. Ready rows read as 0 when `cleared`;
  // otherwise only their padding is 0 and the decoder writes every pixel.
  static Bitmap ForRowsInOrder(std::int32_t width, std::int32_t height, int bitsPerPixel, bool cleared);
  // A 24- or 32-bit bitmap of one colour (0x00BBGGRR; the fourth byte is 0).
  static Bitmap Filled(std::int32_t width, std::int32_t height, int bitsPerPixel, Colour colour);
  // Large pictures' pixel stores are kept for reuse once freed; this hands
  // such a kept store back to the system, as a process about to cap its own
  // memory must, since the cap counts what the process already holds.
  static void ReleaseSpareStore();

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  int BitsPerPixel() const { return bitsPerPixel_; }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
  // Bytes per row, padded to a multiple of 4.
  std::size_t Stride() const { return stride_; }

  const std::uint8_t* Row(std::int32_t y) const { return pixels_.get() + static_cast<std::size_t>(y) * stride_; }
  // Writing detaches this bitmap from any copy sharing its pixels.
  std::uint8_t* MutableRow(std::int32_t y) { return MutableData() + static_cast<std::size_t>(y) * stride_; }
  // Makes every row up to and including `y` ready to be written (see
  // ForRowsInOrder); other bitmaps are ready throughout.
  void ReadyThrough(std::int32_t y) {
    if (y >= readyRows_) ReadyMore(y);
  }
  const std::uint8_t* Data() const { return pixels_.get(); }
  std::uint8_t* MutableData();
  // The top `rows` rows (at most Height()) as a bitmap of their own that
  // shares this one's pixels, for showing a picture while its lower rows are
  // still being decoded. Writing to either detaches it as usual.
  Bitmap TopRows(std::int32_t rows) const;
  // True while this bitmap and another share one pixel store.
  bool SharesPixelsWith(const Bitmap& other) const { return pixels_ && pixels_ == other.pixels_; }

  // What a point without a pixel reads as: all bits set.
  static constexpr Colour kNoPixel = 0xFFFFFFFF;
  // The colour of pixel (x, y) of a 24- or 32-bit bitmap, the depths a
  // picture holds, as 0x00BBGGRR; kNoPixel outside the bitmap or at another depth.
  Colour PixelColour(std::int64_t x, std::int64_t y) const;

  // Bytes a row of the given width and depth takes, padded to 4, or 0 when
  // the width is negative or the result would overflow.
  static std::size_t StrideFor(std::int64_t width, int bitsPerPixel);
  // Bytes the pixel store of such a bitmap takes, or 0 when it cannot be
  // expressed (the same check the constructors make before allocating).
  static std::size_t StoreSizeFor(std::int64_t width, std::int64_t height, int bitsPerPixel);

  std::vector<PaletteEntry> Palette;  // the source's colour list, at most 256
  HeaderStyle Style = HeaderStyle::Windows;

 private:
  struct NoClear {};
  Bitmap(std::int32_t width, std::int32_t height, int bitsPerPixel, NoClear, bool populate = true);
  void ClearPadding(std::int32_t from, std::int32_t to);
  void ReadyMore(std::int32_t y);

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  int bitsPerPixel_ = 24;
  std::size_t stride_ = 0;
  std::size_t size_ = 0;
  std::shared_ptr<std::uint8_t[]> pixels_;
  // Rows [0, readyRows_) may be written; the rest wait for ReadyMore, which
  // gives them pages (a store fresh from the system, already zero) or clears
  // them (a reused store) as `clearRows_` asks.
  std::int32_t readyRows_ = 0;
  bool freshPages_ = false;
  bool clearRows_ = false;
};

}  // namespace punctara
