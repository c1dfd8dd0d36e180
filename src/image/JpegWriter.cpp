// JPEG encoder: libjpeg-turbo compressing into memory.
//
// Parameters: the bitmap's size, three components taken as blue, green, red
// (JCS_EXT_BGR, so rows go to libjpeg as they lie), libjpeg's defaults
// (JFIF 1.01, density unit 0 at 1 x 1, YCbCr with ids 1, 2, 3 sampled 2 x 2,
// 1 x 1, 1 x 1, the standard Huffman tables unoptimised, no restart markers),
// then the floating-point DCT and quality 90 forced to baseline. 8- and
// 32-bit bitmaps are converted to 24 bits on a copy first.
//
// The target is opened before compressing, so an unwritable target fails
// with "Cannot create file" at once. A failure to write the finished stream
// (a full disk) is reported as "Stream write error", as for BMP files.
//
// Rows go to libjpeg a band at a time, since its progress monitor is asked
// once for each call.
#include "image/JpegWriter.h"

#include <jerror.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "common/Error.h"
#include "image/ConvertTo24.h"
#include "image/JpegErrors.h"
#include "image/JpegProgress.h"

namespace punctara {

namespace {

constexpr int kQuality = 90;
// Two rows of 2 x 2 subsampled blocks: whole bands of what libjpeg works on.
constexpr JDIMENSION kBandRows = 32;

// Owns one libjpeg compressor and the memory its stream is built in.
struct Compressor {
  jpeg_compress_struct Info{};
  JpegErrorManager Errors;
  bool Created = false;
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;

  Compressor() { Info.err = UseJpegErrorManager(Errors); }
  ~Compressor() {
    if (Created) jpeg_destroy_compress(&Info);
    std::free(Buffer);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
};

// Returns 0 or the libjpeg message code of the fatal error.
int CompressPhase(Compressor& c, JpegProgress& monitor, JSAMPROW* rows, JDIMENSION width, JDIMENSION height) {
  if (setjmp(c.Errors.Jump)) return c.Errors.Code;
  jpeg_create_compress(&c.Info);
  c.Created = true;
  monitor.Attach(reinterpret_cast<j_common_ptr>(&c.Info));
  jpeg_mem_dest(&c.Info, &c.Buffer, &c.Size);
  c.Info.image_width = width;
  c.Info.image_height = height;
  c.Info.input_components = 3;
  c.Info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c.Info);
  c.Info.dct_method = JDCT_FLOAT;
  jpeg_set_quality(&c.Info, kQuality, TRUE);
  jpeg_start_compress(&c.Info, TRUE);
  while (c.Info.next_scanline < c.Info.image_height) {
    jpeg_write_scanlines(&c.Info, rows + c.Info.next_scanline,
                         std::min(kBandRows, c.Info.image_height - c.Info.next_scanline));
  }
  jpeg_finish_compress(&c.Info);
  return 0;
}

}  // namespace

void WriteJpegFile(const std::string& path, const Bitmap& bitmap, const SafeFileSeam& seam, ProgressSink* progress) {
  ImageFileOutput out(path, seam);
  if (bitmap.IsEmpty()) {
    out.Commit();
    return;
  }
  Bitmap pixels = bitmap;
  std::vector<JSAMPROW> rows;
  try {
    ConvertTo24(pixels);
    rows.resize(static_cast<std::size_t>(pixels.Height()));
  } catch (const std::bad_alloc&) {
    throw Error(JpegErrorText(JERR_OUT_OF_MEMORY));
  }
  // libjpeg only reads the rows it is given.
  for (std::int32_t y = 0; y < pixels.Height(); ++y) {
    rows[static_cast<std::size_t>(y)] = const_cast<JSAMPROW>(pixels.Row(y));
  }
  JpegProgress monitor(progress, static_cast<std::uint64_t>(pixels.Height()));
  Compressor c;
  const int code = CompressPhase(c, monitor, rows.data(), static_cast<JDIMENSION>(pixels.Width()),
                                 static_cast<JDIMENSION>(pixels.Height()));
  if (code != 0) throw Error(JpegErrorText(code));
  out.Write(c.Buffer, c.Size);
  out.Commit();
  monitor.Meter.Finish();
}

}  // namespace punctara
