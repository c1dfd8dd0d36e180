// TIFF encoder: libtiff writing one page of 8-bit RGB, contiguous samples,
// LZW over horizontal differences (predictor 2), as many rows per strip as
// fit in 8 KB (at least one), orientation top-left, no resolution. Files
// whose pixels would pass 2 GB are written as BigTIFF, whose offsets do not
// run out.
//
// The target is opened first, so an unwritable target fails at once. A
// regular file is written strip by strip as libtiff compresses; libtiff seeks
// back to patch offsets, so a device, FIFO or socket, which cannot seek, gets
// the file built in memory and written in one piece. 8- and 32-bit bitmaps are
// converted to 24 bits on a copy.
#include "image/TiffWriter.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "common/Error.h"
#include "image/ConvertTo24.h"
#include "image/SwapRedBlue.h"
#include "image/TiffFileOutput.h"
#include "image/TiffMemory.h"

namespace punctara {

namespace {

constexpr std::size_t kStripBytes = 8192;
constexpr std::uint64_t kClassicLimit = std::uint64_t{1} << 31;

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// Fills the page; false when libtiff failed.
bool Encode(TIFF* tif, const Bitmap& pixels, ProgressMeter& meter) {
  const auto width = static_cast<std::uint32_t>(pixels.Width());
  const auto height = static_cast<std::uint32_t>(pixels.Height());
  const std::size_t rowBytes = std::size_t{width} * 3;
  const auto rowsPerStrip = static_cast<std::uint32_t>(std::clamp<std::size_t>(kStripBytes / rowBytes, 1, height));
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // LZW finds few repeats in the raw samples of a photograph, and made files
  // larger than an uncompressed BMP; the differences between neighbours
  // repeat far more often.
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

  std::vector<std::uint8_t> strip(rowBytes * rowsPerStrip);
  for (std::uint32_t y0 = 0; y0 < height; y0 += rowsPerStrip) {
    const std::uint32_t rows = std::min(rowsPerStrip, height - y0);
    std::uint8_t* out = strip.data();
    for (std::uint32_t y = y0; y < y0 + rows; ++y, out += rowBytes) {
      CopySwappingRedBlue(pixels.Row(static_cast<std::int32_t>(y)), out, width);
    }
    if (TIFFWriteEncodedStrip(tif, y0 / rowsPerStrip, strip.data(), static_cast<tmsize_t>(rows * rowBytes)) < 0)
      return false;
    meter.Advance(y0 + rows);
  }
  return TIFFFlush(tif) != 0;
}

// What a failure libtiff reported becomes.
[[noreturn]] void Fail(bool outOfMemory, const std::string& message) {
  if (outOfMemory || message.empty()) throw Error(kOutOfMemory);
  throw Error("Cannot write TIFF image: " + message);
}

}  // namespace

void WriteTiffFile(const std::string& path, const Bitmap& bitmap, const SafeFileSeam& seam, ProgressSink* progress) {
  // Save image never comes here without pixels; any other caller must not
  // reach the strip arithmetic, which divides by the row's length.
  if (bitmap.IsEmpty()) throw Error("Cannot write TIFF image: the picture has no pixels");
  ImageFileOutput out(path, seam);
  try {
    Bitmap pixels = bitmap;  // shares the pixels unless a conversion is needed
    ConvertTo24(pixels);
    const bool big = std::uint64_t{pixels.Stride()} * static_cast<std::uint64_t>(pixels.Height()) >= kClassicLimit;
    const char* mode = big ? "w8" : "w";
    ProgressMeter meter(progress, static_cast<std::uint64_t>(pixels.Height()));
    if (out.Seekable()) {
      TiffFileOutput file(out);
      std::unique_ptr<TIFF, TiffCloser> tif(file.Open(mode));
      const bool encoded = tif && Encode(tif.get(), pixels, meter);
      tif.reset();
      const bool written = file.Finish();
      if (file.WriteFailed()) throw Error("Stream write error");
      if (!encoded || !written) Fail(file.OutOfMemory(), file.Message());
    } else {
      TiffMemoryFile file;
      std::unique_ptr<TIFF, TiffCloser> tif(file.Open(mode));
      if (!tif || !Encode(tif.get(), pixels, meter)) Fail(file.OutOfMemory(), file.Message());
      tif.reset();
      out.Write(file.Written().data(), file.Written().size());
    }
    out.Commit();
    meter.Finish();
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
}

}  // namespace punctara
