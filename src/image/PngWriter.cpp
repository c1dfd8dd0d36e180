// PNG encoder: the signature, an IHDR chunk for 8-bit RGB without interlace,
// the image data in IDAT chunks of up to a megabyte, and IEND; no ancillary
// chunks. The rows are filtered and compressed by DeflatePngRows (libdeflate,
// on several threads), which libpng cannot drive, so the chunks are written
// here with their CRCs. 8- and 32-bit bitmaps are converted to 24 bits on a
// copy first.
//
// The target is opened before compressing, so an unwritable target fails at
// once. The stream is written as it is made; a write that fails stops the
// compression and becomes "Stream write error".
#include "image/PngWriter.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/Error.h"
#include "image/ConvertTo24.h"
#include "image/PngDeflate.h"

namespace punctara {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;  // image data per IDAT chunk
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kColourTypeRgb = 2;

void Put32(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 24);
  at[1] = static_cast<std::uint8_t>(v >> 16);
  at[2] = static_cast<std::uint8_t>(v >> 8);
  at[3] = static_cast<std::uint8_t>(v);
}

// Gathers one chunk (length, type, data, CRC of type and data) and writes it
// in one piece.
class ChunkWriter {
 public:
  ChunkWriter(ImageFileOutput& out, const char (&type)[5], std::size_t capacity = 0) : out_(out) {
    bytes_.reserve(8 + capacity + 4);
    bytes_.resize(8);
    std::memcpy(bytes_.data() + 4, type, 4);
  }
  std::size_t Held() const { return bytes_.size() - 8; }
  void Add(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  void Send() {
    Put32(bytes_.data(), static_cast<std::uint32_t>(Held()));
    const std::uint32_t crc = libdeflate_crc32(0, bytes_.data() + 4, bytes_.size() - 4);
    bytes_.resize(bytes_.size() + 4);
    Put32(bytes_.data() + bytes_.size() - 4, crc);
    out_.Write(bytes_.data(), bytes_.size());
    bytes_.resize(8);
  }

 private:
  ImageFileOutput& out_;
  std::vector<std::uint8_t> bytes_;
};

void WriteHeader(ImageFileOutput& out, const Bitmap& pixels) {
  out.Write(kSignature, sizeof kSignature);
  ChunkWriter header(out, "IHDR");
  std::uint8_t fields[13] = {};
  Put32(fields, static_cast<std::uint32_t>(pixels.Width()));
  Put32(fields + 4, static_cast<std::uint32_t>(pixels.Height()));
  fields[8] = 8;  // bits per sample
  fields[9] = kColourTypeRgb;
  // compression 0 (deflate), filter method 0 (adaptive), interlace 0 (none)
  header.Add(fields, sizeof fields);
  header.Send();
}

}  // namespace

void WritePngFile(const std::string& path, const Bitmap& bitmap, const SafeFileSeam& seam, ProgressSink* progress) {
  if (bitmap.IsEmpty()) throw Error("A PNG file cannot hold an empty picture");
  ImageFileOutput out(path, seam);
  Bitmap pixels = bitmap;  // shares the pixels unless a conversion is needed
  WithOutOfMemoryMessage(kOutOfMemory, [&] {
    ConvertTo24(pixels);
    WriteHeader(out, pixels);
    ProgressMeter meter(progress, static_cast<std::uint64_t>(pixels.Height()));
    ChunkWriter data(out, "IDAT", kChunkBytes);
    DeflatePngRows(
        pixels,
        [&](std::span<const std::uint8_t> bytes) {
          while (!bytes.empty()) {
            const std::size_t n = std::min(bytes.size(), kChunkBytes - data.Held());
            data.Add(bytes.data(), n);
            bytes = bytes.subspan(n);
            if (data.Held() == kChunkBytes) data.Send();
          }
        },
        meter);
    if (data.Held() > 0) data.Send();
    ChunkWriter(out, "IEND").Send();
    out.Commit();
    meter.Finish();
  });
}

}  // namespace punctara
