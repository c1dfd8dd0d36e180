// PNG encoder: libpng writing 8-bit RGB, no interlace, no ancillary chunks,
// libpng's adaptive row filters, deflate at kPngCompressionLevel. Rows go to
// libpng as they lie in the bitmap (blue-green-red, reordered by libpng); 8-
// and 32-bit bitmaps are converted to 24 bits on a copy first.
//
// The target is opened before compressing, so an unwritable target fails at
// once. The stream is written as it is made, a megabyte at a time; a write
// that fails ends compression through libpng's error path, and only after the
// jump becomes "Stream write error". libpng's own failures can only be a
// lack of memory.
#include "image/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "common/Error.h"
#include "image/ConvertTo24.h"

namespace punctara {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kDeflateBuffer = std::size_t{1} << 16;  // also the size of each IDAT chunk

struct Encoder {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ImageFileOutput* Out = nullptr;
  std::vector<std::uint8_t> Chunk;
  std::size_t Used = 0;
  bool WriteFailed = false;

  ~Encoder() {
    if (Png) png_destroy_write_struct(&Png, Info ? &Info : nullptr);
  }

  // Sends the gathered bytes on; false when the file would not take them.
  bool Flush() noexcept {
    try {
      Out->Write(Chunk.data(), Used);
      Used = 0;
      return true;
    } catch (...) {
      WriteFailed = true;
      return false;
    }
  }

  static void Write(png_structp png, png_bytep data, std::size_t size) {
    Encoder& e = *static_cast<Encoder*>(png_get_io_ptr(png));
    while (size > 0) {
      const std::size_t n = std::min(size, e.Chunk.size() - e.Used);
      std::memcpy(e.Chunk.data() + e.Used, data, n);
      e.Used += n;
      data += n;
      size -= n;
      if (e.Used == e.Chunk.size() && !e.Flush()) png_error(png, "write");
    }
  }
  static void FlushNothing(png_structp) {}
  static void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
  static void OnWarning(png_structp, png_const_charp) {}
};

bool EncodePhase(Encoder& e, const Bitmap& pixels, ProgressMeter* meter) {
  if (setjmp(png_jmpbuf(e.Png))) return false;
  png_set_write_fn(e.Png, &e, &Encoder::Write, &Encoder::FlushNothing);
  png_set_user_limits(e.Png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_compression_level(e.Png, kPngCompressionLevel);
  png_set_compression_buffer_size(e.Png, kDeflateBuffer);
  png_set_IHDR(e.Png, e.Info, static_cast<png_uint_32>(pixels.Width()), static_cast<png_uint_32>(pixels.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(e.Png, e.Info);
  png_set_bgr(e.Png);
  for (std::int32_t y = 0; y < pixels.Height(); ++y) {
    png_write_row(e.Png, pixels.Row(y));
    meter->Advance(static_cast<std::uint64_t>(y) + 1);
  }
  png_write_end(e.Png, e.Info);
  return true;
}

}  // namespace

void WritePngFile(const std::string& path, const Bitmap& bitmap, const SafeFileSeam& seam, ProgressSink* progress) {
  ImageFileOutput out(path, seam);
  Bitmap pixels = bitmap;  // shares the pixels unless a conversion is needed
  Encoder e;
  e.Out = &out;
  try {
    ConvertTo24(pixels);
    e.Chunk.resize(kChunkBytes);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  e.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e, &Encoder::OnError, &Encoder::OnWarning);
  if (e.Png) e.Info = png_create_info_struct(e.Png);
  if (!e.Png || !e.Info) throw Error(kOutOfMemory);
  ProgressMeter meter(progress, static_cast<std::uint64_t>(pixels.Height()));
  if (!EncodePhase(e, pixels, &meter)) throw Error(e.WriteFailed ? "Stream write error" : kOutOfMemory);
  if (e.Used > 0 && !e.Flush()) throw Error("Stream write error");
  out.Commit();
  meter.Finish();
}

}  // namespace punctara
