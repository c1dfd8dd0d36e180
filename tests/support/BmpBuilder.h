// Builds small BMP files byte by byte for the codec tests, including broken ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace punctara::test {

// Assembles a BMP in memory, little-endian throughout, for tests that need exact control over each
// header field. The setters only store values and return the builder for chaining; Build() then
// lays out file header, info header, masks, colour table, gap and pixels in that order. Nothing is
// checked for consistency, so contradictory files can be made. Info() or Core() has to come before
// Colour() and Ramp(), because the header size decides how wide a table entry is.
inline void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
inline std::uint32_t Get16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
inline std::uint32_t Get32(const Bytes& b, std::size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

// Fields default to a valid 40-byte-header file; each setter changes one thing.
class BmpBuilder {
 public:
  // A Windows info header of headerSize bytes (40, 52, 56, 108, 124, ...).
  BmpBuilder& Info(std::int32_t width, std::int32_t height, int bpp, std::uint32_t compression = 0,
                   std::uint32_t headerSize = 40) {
    headerSize_ = headerSize;
    width_ = width;
    height_ = height;
    bpp_ = bpp;
    compression_ = compression;
    return *this;
  }
  // The OS/2 12-byte core header (3-byte colour-table entries).
  BmpBuilder& Core(std::uint16_t width, std::uint16_t height, int bpp) {
    headerSize_ = 12;
    width_ = width;
    height_ = height;
    bpp_ = bpp;
    return *this;
  }
  BmpBuilder& Magic(const std::string& m) {
    magic_ = m;
    return *this;
  }
  BmpBuilder& Planes(std::uint16_t p) {
    planes_ = p;
    return *this;
  }
  // Written as given, independently of how many entries the table holds; a core header has no such
  // field and drops it.
  BmpBuilder& ColoursUsed(std::uint32_t n) {
    coloursUsed_ = n;
    return *this;
  }
  BmpBuilder& ImageSize(std::uint32_t n) {
    imageSize_ = n;
    return *this;
  }
  // Changes only the offset the header declares; the pixels still follow the gap directly.
  BmpBuilder& Offset(std::uint32_t o) {
    offset_ = o;
    return *this;
  }
  // Red, green, blue masks: inside a header of 52 bytes or more, after a shorter one.
  BmpBuilder& Masks(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    masks_ = {r, g, b};
    return *this;
  }
  BmpBuilder& Colour(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    table_.insert(table_.end(), {blue, green, red});
    // Entries after an info header take four bytes, the last one zero. The choice is made here, so
    // a later Core() leaves earlier entries four bytes wide.
    if (headerSize_ != 12) table_.push_back(0);
    return *this;
  }
  // n entries with blue = i, green = 255 - i, red = i / 2.
  BmpBuilder& Ramp(int n) {
    for (int i = 0; i < n; ++i)
      Colour(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2));
    return *this;
  }
  BmpBuilder& Gap(std::size_t n) {
    gap_ = n;
    return *this;
  }
  BmpBuilder& Pixels(Bytes p) {
    pixels_ = std::move(p);
    return *this;
  }

  Bytes Build() const {
    // A declared size below 40 still gets the 40 bytes of fields written.
    Bytes b(14 + (headerSize_ == 12 ? 12 : std::max<std::uint32_t>(headerSize_, 40)));
    // Only the first two characters count, and the string must not be empty.
    b[0] = static_cast<std::uint8_t>(magic_[0]);
    b[1] = static_cast<std::uint8_t>(magic_[1]);
    Put32(b, 14, headerSize_);
    if (headerSize_ == 12) {
      Put16(b, 18, static_cast<std::uint32_t>(width_));
      Put16(b, 20, static_cast<std::uint32_t>(height_));
      Put16(b, 22, planes_);
      Put16(b, 24, static_cast<std::uint32_t>(bpp_));
    } else {
      // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF.
      Put32(b, 18, static_cast<std::uint32_t>(width_));
      Put32(b, 22, static_cast<std::uint32_t>(height_));
      Put16(b, 26, planes_);
      Put16(b, 28, static_cast<std::uint32_t>(bpp_));
      Put32(b, 30, compression_);
      Put32(b, 34, imageSize_);
      Put32(b, 46, coloursUsed_);
      if (masks_ && headerSize_ >= 52) {
        // 54 is 14 + 40; three masks end at 66, exactly the end of a 52-byte header.
        for (int i = 0; i < 3; ++i) Put32(b, 54 + 4 * i, (*masks_)[i]);
      }
    }
    if (masks_ && headerSize_ < 52) {
      for (std::uint32_t m : *masks_) {
        b.resize(b.size() + 4);
        Put32(b, b.size() - 4, m);
      }
    }
    b.insert(b.end(), table_.begin(), table_.end());
    b.resize(b.size() + gap_);
    // Must run before the pixels are appended, while the size still equals their start: 54 by
    // default, 54 + 256 * 4 = 1078 after Ramp(256).
    Put32(b, 10, offset_ ? *offset_ : static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), pixels_.begin(), pixels_.end());
    // The total file size is known only now.
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
  }

 private:
  std::string magic_ = "BM";
  std::uint32_t headerSize_ = 40;
  std::int32_t width_ = 1, height_ = 1;
  int bpp_ = 24;
  std::uint16_t planes_ = 1;
  std::uint32_t compression_ = 0, imageSize_ = 0, coloursUsed_ = 0;
  // Unset means computed by Build(), so an explicit 0 is still written as 0.
  std::optional<std::uint32_t> offset_;
  std::optional<std::vector<std::uint32_t>> masks_;
  Bytes table_;
  std::size_t gap_ = 0;
  Bytes pixels_;
};

}  // namespace punctara::test
