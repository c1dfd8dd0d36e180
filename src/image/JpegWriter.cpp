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
#include <limits>
#include <new>
#include <type_traits>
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

// The stream is built in a buffer of our own rather than jpeg_mem_dest's: that
// one hands its buffer back only when compression finishes, so after a fatal
// error mid-stream the caller would hold a pointer libjpeg had already freed.
struct MemoryDestination {
  jpeg_destination_mgr Manager{};  // first member: libjpeg's pointer is ours
  unsigned char* Buffer = nullptr;
  std::size_t Capacity = 0;
  std::size_t Size = 0;

  MemoryDestination() {
    Manager.init_destination = &Init;
    Manager.empty_output_buffer = &Grow;
    Manager.term_destination = &Term;
  }
  ~MemoryDestination() { std::free(Buffer); }
  MemoryDestination(const MemoryDestination&) = delete;
  MemoryDestination& operator=(const MemoryDestination&) = delete;

  static MemoryDestination& Of(j_compress_ptr info) { return *reinterpret_cast<MemoryDestination*>(info->dest); }

  // Makes room for at least `capacity` bytes; a failure leaves the buffer as
  // it was and ends compression through libjpeg's own error exit.
  static void Reserve(j_compress_ptr info, std::size_t capacity) {
    MemoryDestination& d = Of(info);
    auto* grown = static_cast<unsigned char*>(std::realloc(d.Buffer, capacity));
    if (!grown) ERREXIT(info, JERR_OUT_OF_MEMORY);
    d.Buffer = grown;
    d.Capacity = capacity;
    d.Manager.next_output_byte = d.Buffer + d.Size;
    d.Manager.free_in_buffer = d.Capacity - d.Size;
  }
  static void Init(j_compress_ptr info) {
    Of(info).Size = 0;
    Reserve(info, std::size_t{1} << 16);
  }
  static boolean Grow(j_compress_ptr info) {
    MemoryDestination& d = Of(info);
    d.Size = d.Capacity;
    if (d.Capacity > std::numeric_limits<std::size_t>::max() / 2) ERREXIT(info, JERR_OUT_OF_MEMORY);
    Reserve(info, d.Capacity * 2);
    return TRUE;
  }
  static void Term(j_compress_ptr info) {
    MemoryDestination& d = Of(info);
    d.Size = d.Capacity - d.Manager.free_in_buffer;
  }
};

// libjpeg's pointer to Manager is turned back into one to the whole.
static_assert(std::is_standard_layout_v<MemoryDestination>);

// Owns one libjpeg compressor and the memory its stream is built in.
struct Compressor {
  jpeg_compress_struct Info{};
  JpegErrorManager Errors;
  MemoryDestination Destination;
  bool Created = false;

  Compressor() { Info.err = UseJpegErrorManager(Errors); }
  ~Compressor() {
    if (Created) jpeg_destroy_compress(&Info);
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
  c.Info.dest = &c.Destination.Manager;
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
  Bitmap pixels = bitmap;
  std::vector<JSAMPROW> rows;
  WithOutOfMemoryMessage(JpegErrorText(JERR_OUT_OF_MEMORY), [&] {
    ConvertTo24(pixels);
    rows.resize(static_cast<std::size_t>(pixels.Height()));
  });
  // libjpeg only reads the rows it is given.
  for (std::int32_t y = 0; y < pixels.Height(); ++y) {
    rows[static_cast<std::size_t>(y)] = const_cast<JSAMPROW>(pixels.Row(y));
  }
  JpegProgress monitor(progress, static_cast<std::uint64_t>(pixels.Height()));
  Compressor c;
  const int code = CompressPhase(c, monitor, rows.data(), static_cast<JDIMENSION>(pixels.Width()),
                                 static_cast<JDIMENSION>(pixels.Height()));
  if (code != 0) throw Error(JpegErrorText(code));
  out.Write(c.Destination.Buffer, c.Destination.Size);
  out.Commit();
  monitor.Finish();
}

}  // namespace punctara
