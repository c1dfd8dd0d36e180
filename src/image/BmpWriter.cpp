// BMP encoder.
//
// Writes the 14-byte file header, then a 40-byte info header (positive
// height, rows bottom-up, no compression, 0 pixels per metre) with the
// bitmap's own depth (24 or 32, the depths of pictures and the marker bitmap;
// any other is brought to 24 first), the palette as colour table whenever the
// bitmap carries one (colours used = its size, so a 24-bit image opened from
// an 8-bit BMP or a grey JPEG keeps its table), and the rows padded with zero
// bytes; 32-bit pixels get a fourth byte of 0.
// A bitmap of the OS/2 header style gets the 12-byte core header instead, at
// 24 bits and without a colour table. An empty bitmap writes nothing.
//
// Choices: a bitmap of the OS/2 style wider or taller than the core header's
// 16 bits can hold gets the info header. Size fields that 32 bits cannot hold
// (files over 4 GiB) are written as 0, which readers accept for uncompressed
// rows.
#include "image/BmpWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "image/ConvertTo24.h"

namespace punctara {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
std::uint32_t Fit32(std::uint64_t v) {
  return v > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::uint32_t>(v);
}

// Sends the rows bottom-up in chunks of whole rows.
void WriteRows(ImageFileOutput& out, const Bitmap& bitmap, ProgressMeter& meter) {
  const std::size_t stride = bitmap.Stride();
  const bool clearFourth = bitmap.BitsPerPixel() == 32;
  const std::size_t rowsPerChunk = std::max<std::size_t>(1, kChunkBytes / stride);
  std::vector<std::uint8_t> chunk(std::min<std::size_t>(rowsPerChunk, static_cast<std::size_t>(bitmap.Height())) *
                                  stride);
  std::int32_t y = bitmap.Height() - 1;
  while (y >= 0) {
    std::size_t used = 0;
    for (; y >= 0 && used < chunk.size(); --y, used += stride) {
      std::uint8_t* dst = chunk.data() + used;
      std::memcpy(dst, bitmap.Row(y), stride);
      if (clearFourth) {
        for (std::int32_t x = 0; x < bitmap.Width(); ++x) dst[x * 4 + 3] = 0;
      }
    }
    out.Write(chunk.data(), used);
    meter.Advance(static_cast<std::uint64_t>(bitmap.Height() - 1 - y));
  }
}

}  // namespace

void WriteBmpFile(const std::string& path, const Bitmap& bitmap, const SafeFileSeam& seam, ProgressSink* progress) {
  ImageFileOutput out(path, seam);
  const bool core = bitmap.Style == HeaderStyle::Os2 && bitmap.Width() <= 0xFFFF && bitmap.Height() <= 0xFFFF;
  Bitmap pixels = bitmap;                                        // shares the pixels unless a conversion is needed
  if (core || pixels.BitsPerPixel() != 32) ConvertTo24(pixels);  // a 24-bit bitmap stays as it is

  const std::size_t colours = core ? 0 : std::min<std::size_t>(pixels.Palette.size(), 256);
  const std::uint32_t headerSize = core ? 12 : 40;
  const std::uint32_t offset = 14 + headerSize + static_cast<std::uint32_t>(colours) * 4;
  const std::uint64_t imageSize = std::uint64_t{pixels.Stride()} * static_cast<std::uint64_t>(pixels.Height());

  std::vector<std::uint8_t> head(offset, 0);
  std::uint8_t* h = head.data();
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, Fit32(offset + imageSize));
  Put32(h + 10, offset);
  Put32(h + 14, headerSize);
  if (core) {
    Put16(h + 18, static_cast<std::uint32_t>(pixels.Width()));
    Put16(h + 20, static_cast<std::uint32_t>(pixels.Height()));
    Put16(h + 22, 1);
    Put16(h + 24, 24);
  } else {
    Put32(h + 18, static_cast<std::uint32_t>(pixels.Width()));
    Put32(h + 22, static_cast<std::uint32_t>(pixels.Height()));
    Put16(h + 26, 1);
    Put16(h + 28, static_cast<std::uint32_t>(pixels.BitsPerPixel()));
    Put32(h + 34, Fit32(imageSize));
    Put32(h + 46, static_cast<std::uint32_t>(colours));
    for (std::size_t i = 0; i < colours; ++i) {
      const PaletteEntry& e = pixels.Palette[i];
      std::uint8_t* t = h + 54 + i * 4;
      t[0] = e.Blue;
      t[1] = e.Green;
      t[2] = e.Red;
    }
  }
  out.Write(head.data(), head.size());
  ProgressMeter meter(progress, static_cast<std::uint64_t>(pixels.Height()));
  WriteRows(out, pixels, meter);
  out.Commit();
  meter.Finish();
}

}  // namespace punctara
