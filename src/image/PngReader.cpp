// PNG decoder for Open image: libpng reading from memory.
//
// Supports every colour type and depth of the format (1/2/4/8-bit grey and
// palette, 8/16-bit grey, RGB, grey + alpha, RGBA), interlaced or not. libpng
// transforms rows as they are read: grey is widened to three equal channels,
// RGB is delivered in blue-green-red order and alpha (an alpha channel or a
// tRNS chunk) is dropped, so 8-bit files land in the bitmap's rows without a
// copy. Palette indices are read into the start of each row and widened in
// place once every pass is in; the colour list becomes the bitmap's palette.
// 16-bit samples are read into a buffer of their own, since the stretch needs
// the whole picture's range first; the caller may keep them.
//
// Rows while decoding (a PictureFeed): 8-bit grey and colour files show their
// rows as they arrive. An interlaced file is read with libpng's rectangle
// display, each pass's pixels repeated over the pixels later passes fill in,
// so the first pass already covers every row; the later passes write over
// shown rows under the feed's lock. Palette and 16-bit files, finished only
// after their last row, show when complete.
//
// Ignored, as the BMP reader ignores them: gamma, chromaticities, colour
// profiles and the background colour; such chunks, and text, are skipped
// without being read into memory. Chunks after the image data are not read,
// so damage there does not cost the picture.
//
// Fatal libpng errors leave its C frames through its own longjmp into the
// phase that called it; each phase sets the jump at its top and keeps no
// object with a destructor, and the failure becomes an exception only after
// the jump.
//
// Choices:
// - A picture's samples may take at most kLargestExpansion bytes per byte of
//   the file (deflate packs at most about 1032 bytes into one), checked with
//   the header before anything large is allocated; a declared size the file
//   cannot hold is refused before the picture's store is made. The store
//   must fit the memory at hand and takes memory only as rows arrive.
// - An empty file, or one without the PNG signature, is not valid.
#include "image/PngReader.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "common/Error.h"
#include "common/FileIo.h"
#include "common/MemoryBudget.h"
#include "image/PictureFeed.h"
#include "image/SampleStretch.h"

namespace punctara {

namespace {

constexpr std::uint64_t kLargestExpansion = 1040;
constexpr png_alloc_size_t kMaxChunkBytes = 8'000'000;
// Every ancillary chunk libpng knows except tRNS, as 4 letters and a NUL each.
constexpr png_byte kSkippedChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0"
    "sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr const char* kNotValid = "PNG image is not valid";
constexpr const char* kCutShort = "PNG image is cut short";

// libpng's state for one file, with what its callbacks found out.
struct Decoder {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  const std::uint8_t* Data = nullptr;
  std::size_t Size = 0;
  std::size_t Position = 0;
  bool CutShort = false;
  bool OutOfMemory = false;
  char Message[128] = {};

  ~Decoder() {
    if (Png) png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
  }

  static Decoder& Of(png_structp png) { return *static_cast<Decoder*>(png_get_io_ptr(png)); }

  static void Read(png_structp png, png_bytep out, std::size_t count) {
    Decoder& d = Of(png);
    if (count > d.Size - d.Position) {
      d.CutShort = true;
      png_error(png, "cut short");
    }
    std::memcpy(out, d.Data + d.Position, count);
    d.Position += count;
  }
  static void OnError(png_structp png, png_const_charp message) {
    auto* d = static_cast<Decoder*>(png_get_error_ptr(png));
    if (d->Message[0] == '\0') std::snprintf(d->Message, sizeof d->Message, "%s", message ? message : "");
    png_longjmp(png, 1);
  }
  static void OnWarning(png_structp, png_const_charp) {}
  static png_voidp Allocate(png_structp png, png_alloc_size_t size) {
    void* p = std::malloc(size);
    if (!p) static_cast<Decoder*>(png_get_mem_ptr(png))->OutOfMemory = true;
    return p;
  }
  static void Free(png_structp, png_voidp p) { std::free(p); }
};

// What the header says, after the transforms were chosen.
struct Layout {
  png_uint_32 Width = 0, Height = 0;
  int Passes = 1;
  bool Deep = false;     // 16-bit samples
  bool Indexed = false;  // palette indices, one byte each
  int Channels = 3;      // per pixel in the rows libpng delivers
  int PaletteSize = 0;
  png_color Palette[256] = {};
};

[[noreturn]] void Fail(const Decoder& d) {
  if (d.OutOfMemory) throw Error(kOutOfMemory);
  if (d.CutShort) throw Error(kCutShort);
  throw Error(std::string(kNotValid) + (d.Message[0] ? std::string(": ") + d.Message : std::string()));
}

// Each phase returns false when libpng failed.
bool HeaderPhase(Decoder& d, Layout& layout) {
  if (setjmp(png_jmpbuf(d.Png))) return false;
  png_set_read_fn(d.Png, &d, &Decoder::Read);
  // A profile that does not match its colour space only matters to colour
  // management, which is not done.
  png_set_benign_errors(d.Png, 1);
  png_set_option(d.Png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
  // The size is checked against the data below instead of libpng's fixed
  // million-pixel side.
  png_set_user_limits(d.Png, 0x7FFFFFFF, 0x7FFFFFFF);
  // Chunks that do not change the pixels shown (text, profiles, suggested
  // palettes, ...) are skipped unread, as unknown ones are: libpng would
  // otherwise allocate whatever length a chunk declares before finding the
  // file too short for it.
  png_set_keep_unknown_chunks(d.Png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(d.Png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                              static_cast<int>(sizeof kSkippedChunks / 5));
  png_set_chunk_malloc_max(d.Png, kMaxChunkBytes);
  png_read_info(d.Png, d.Info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(d.Png, d.Info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  // Interlacing and row filters only add bytes, so the samples themselves are
  // the fewest bytes the image data can inflate to.
  const std::uint64_t fewest = std::uint64_t{width} * height / kLargestExpansion * png_get_channels(d.Png, d.Info) *
                               static_cast<unsigned>(depth) / 8;
  if (fewest > d.Size) png_error(d.Png, "its size does not fit its data");
  layout.Width = width;
  layout.Height = height;
  layout.Deep = depth == 16;
  layout.Indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  png_set_strip_alpha(d.Png);
  if (layout.Indexed) {
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(d.Png, d.Info, &palette, &count) == 0) png_error(d.Png, "missing colour list");
    layout.PaletteSize = count < 256 ? count : 256;
    for (int i = 0; i < layout.PaletteSize; ++i) layout.Palette[i] = palette[i];
    if (depth < 8) png_set_packing(d.Png);
    layout.Channels = 1;
  } else if (layout.Deep) {
    // Kept red, green, blue, as the readout names them.
    if constexpr (std::endian::native == std::endian::little) png_set_swap(d.Png);
    layout.Channels = (colourType & PNG_COLOR_MASK_COLOR) ? 3 : 1;
  } else {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(d.Png);
    png_set_gray_to_rgb(d.Png);
    png_set_bgr(d.Png);
    layout.Channels = 3;
  }
  layout.Passes = png_set_interlace_handling(d.Png);
  png_read_update_info(d.Png, d.Info);
  if (png_get_channels(d.Png, d.Info) != layout.Channels) png_error(d.Png, "unexpected layout");
  return true;
}

// Reads the rows into the bitmap, or into `deep` (rowSamples a row) when
// that is given; each bitmap row is made ready just before it arrives.
// A feed, given only for rows that are final as they arrive, is told of them.
// The rows are reached from `pixels`, the bitmap's store taken before the
// feed shares it (writing through the bitmap would then detach it).
bool RowsPhase(Decoder& d, Bitmap* bitmap, std::uint8_t* pixels, std::uint16_t* deep, std::size_t rowSamples,
               const Layout& layout, ProgressMeter* meter, PictureFeed* feed) {
  if (setjmp(png_jmpbuf(d.Png))) return false;
  constexpr png_uint_32 kRowsPerShow = 16;
  for (int pass = 0; pass < layout.Passes; ++pass) {
    for (png_uint_32 y = 0; y < layout.Height; ++y) {
      png_bytep row;
      if (deep != nullptr) {
        row = reinterpret_cast<png_bytep>(deep + y * rowSamples);
      } else {
        bitmap->ReadyThrough(static_cast<std::int32_t>(y));
        row = pixels + static_cast<std::size_t>(y) * bitmap->Stride();
      }
      if (feed == nullptr) {
        png_read_row(d.Png, row, nullptr);
      } else if (layout.Passes > 1) {
        // The row as displayed: this pass's pixels spread over the ones
        // still to come, and rows outside the pass copied from the one above.
        if (pass > 0) {
          std::lock_guard lock(feed->RewriteLock());
          png_read_row(d.Png, row, row);
        } else {
          png_read_row(d.Png, row, row);
        }
      } else {
        png_read_row(d.Png, row, nullptr);
      }
      meter->Advance(std::uint64_t{layout.Height} * static_cast<unsigned>(pass) + y + 1);
      if (feed != nullptr && (pass == 0 && ((y + 1) % kRowsPerShow == 0 || y + 1 == layout.Height))) {
        feed->Show(static_cast<std::int32_t>(y + 1));
        if (feed->Cancelled()) return true;
      }
    }
    if (feed != nullptr && feed->Cancelled()) return true;
  }
  return true;
}

// Widens a row of palette indices, held at its start, to the colours.
void WidenIndices(std::uint8_t* row, std::uint32_t width, const std::uint8_t (*colours)[3]) {
  for (std::uint32_t x = width; x-- > 0;) {
    const std::uint8_t* c = colours[row[x]];
    std::uint8_t* out = row + std::size_t{x} * 3;
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
  }
}

}  // namespace

Bitmap DecodePng(std::span<const std::uint8_t> bytes, ProgressSink* progress, DeepSamples* deepOut, PictureFeed* feed) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
    throw Error(std::string(kNotValid) + ": no PNG signature");
  Decoder d;
  d.Data = bytes.data();
  d.Size = bytes.size();
  d.Png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &d, &Decoder::OnError, &Decoder::OnWarning, &d,
                                   &Decoder::Allocate, &Decoder::Free);
  if (!d.Png) throw Error(kOutOfMemory);
  d.Info = png_create_info_struct(d.Png);
  if (!d.Info) throw Error(kOutOfMemory);

  Layout layout;
  if (!HeaderPhase(d, layout)) Fail(d);
  if (layout.Width > static_cast<png_uint_32>(std::numeric_limits<std::int32_t>::max()) ||
      layout.Height > static_cast<png_uint_32>(std::numeric_limits<std::int32_t>::max())) {
    throw Error(std::string(kNotValid) + ": too large");
  }
  const auto width = static_cast<std::int32_t>(layout.Width);
  const auto height = static_cast<std::int32_t>(layout.Height);
  ProgressMeter meter(progress, std::uint64_t{layout.Height} * static_cast<unsigned>(layout.Passes));

  Bitmap bitmap;
  ZeroedArray<std::uint16_t> deep;
  const std::size_t rowSamples = std::size_t{layout.Width} * static_cast<unsigned>(layout.Channels);
  const std::size_t deepSamples = layout.Deep ? rowSamples * layout.Height : 0;
  if (!MemoryCanHold(Bitmap::StoreSizeFor(width, height, 24) + std::uint64_t{deepSamples} * 2))
    throw Error(kOutOfMemory);
  try {
    // Interlaced files combine their passes in the rows, which must start
    // cleared; others overwrite every byte.
    bitmap = Bitmap::ForRowsInOrder(width, height, 24, layout.Passes > 1);
    // A large buffer takes memory only as rows arrive.
    if (layout.Deep) deep = MakeZeroed<std::uint16_t>(deepSamples);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  // Palette and 16-bit rows are finished only after the last one.
  if (layout.Indexed || layout.Deep) feed = nullptr;
  std::uint8_t* const pixels = bitmap.MutableData();
  if (feed != nullptr) feed->Laid(bitmap);
  if (!RowsPhase(d, &bitmap, pixels, deep.get(), rowSamples, layout, &meter, feed)) Fail(d);
  if (feed != nullptr && feed->Cancelled()) throw SilentAbort();

  if (layout.Indexed) {
    // An index past the colour list gives black, as in 8-bit BMPs.
    std::uint8_t colours[256][3] = {};
    bitmap.Palette.resize(static_cast<std::size_t>(layout.PaletteSize));
    for (int i = 0; i < layout.PaletteSize; ++i) {
      const png_color c = layout.Palette[i];
      colours[i][0] = c.blue;
      colours[i][1] = c.green;
      colours[i][2] = c.red;
      bitmap.Palette[static_cast<std::size_t>(i)] = PaletteEntry{c.blue, c.green, c.red, 0};
    }
    for (std::int32_t y = 0; y < height; ++y) WidenIndices(bitmap.MutableRow(y), layout.Width, colours);
  } else if (layout.Deep) {
    std::optional<SampleStretch> found;
    try {
      found.emplace(SampleStretch::Of({deep.get(), deepSamples}));
    } catch (const std::bad_alloc&) {
      throw Error(kOutOfMemory);
    }
    const SampleStretch& stretch = *found;
    for (std::int32_t y = 0; y < height; ++y) {
      const std::uint16_t* in = deep.get() + static_cast<std::size_t>(y) * rowSamples;
      bitmap.ReadyThrough(y);
      std::uint8_t* out = bitmap.MutableRow(y);
      if (layout.Channels == 3) {
        for (std::uint32_t x = 0; x < layout.Width; ++x, out += 3, in += 3) {
          out[0] = stretch(in[2]);
          out[1] = stretch(in[1]);
          out[2] = stretch(in[0]);
        }
      } else {
        for (std::uint32_t x = 0; x < layout.Width; ++x, out += 3) out[0] = out[1] = out[2] = stretch(in[x]);
      }
    }
    if (deepOut != nullptr) {
      deepOut->StoredWidth = width;
      deepOut->StoredHeight = height;
      deepOut->Channels = layout.Channels;
      deepOut->Samples = std::move(deep);
      deepOut->StretchLow = stretch.Low();
      deepOut->StretchHigh = stretch.High();
    }
  }
  meter.Finish();
  return bitmap;
}

Bitmap ReadPngFile(const std::string& path, ProgressSink* progress, DeepSamples* deep, PictureFeed* feed) {
  FileBytes bytes;
  try {
    bytes = ReadWholeFile(path);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  return DecodePng(bytes.View(), progress, deep, feed);
}

}  // namespace punctara
