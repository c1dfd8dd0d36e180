// JPEG decoder for Open image: libjpeg-turbo reading from memory.
//
// Decoding uses full scale, the floating-point inverse DCT, block smoothing
// and fancy upsampling. Three-component files land in the bitmap's rows as
// blue, green, red with no copy; one-component files go through libjpeg's
// one-pass colour quantiser (236 colours, Floyd-Steinberg dithering) into an
// 8-bit bitmap whose palette is the colour map. Warnings are silent, so a
// file cut short still decodes with libjpeg's fill for the missing data.
//
// Choices:
// - Four-component files (CMYK, YCCK) are converted to colour. Files with
//   Adobe's marker hold inverted CMYK, as Adobe's programs write it; others
//   plain CMYK. Other colour layouts fail with libjpeg's "unsupported colour
//   conversion" (JPEG error #25).
// - A picture is refused with libjpeg's "insufficient memory" (#53) when the
//   memory its open needs cannot be had now, checked with the header before
//   anything large is allocated: the pixel store, the 24-bit copy a grey
//   picture becomes, and libjpeg's whole-picture coefficient buffer for
//   files of several scans. Everything else decodes, however few bytes the
//   file holds: a cut-short file or a flat arithmetic-coded one declares far
//   more pixels than it has bytes. A store that then still cannot be
//   allocated is #53 too.
// - Progress: libjpeg's progress monitor, as a share of the picture's rows.
// - Rows while decoding (a PictureFeed): colour files show their rows as they
//   come out, top-down. A file of several scans is read in libjpeg's
//   buffered-image mode: once its first scan is in, that scan's picture is
//   put out over the rows the view wants first, then the remaining scans are
//   read and the final picture put out over every row, the early rows under
//   the feed's lock. The final rows are the same as without a feed. Grey
//   files, which become 24 bits only at the end, show when complete.
#include "image/JpegReader.h"

#include <jerror.h>

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "common/Error.h"
#include "common/FileIo.h"
#include "common/MemoryBudget.h"
#include "image/JpegErrors.h"
#include "image/JpegProgress.h"
#include "image/PictureFeed.h"

namespace punctara {

namespace {

constexpr int kGreyColours = 236;
// A phase's result when the feed's reader no longer wants the picture.
constexpr int kCancelled = -1;

// Owns one libjpeg decompressor; the phases below each set the jump first.
struct Decompressor {
  jpeg_decompress_struct Info{};
  JpegErrorManager Errors;
  bool Created = false;

  Decompressor() { Info.err = UseJpegErrorManager(Errors); }
  ~Decompressor() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

// What the start of decoding found out, in plain values.
struct Started {
  JDIMENSION Width = 0, Height = 0;
  bool Grey = false, Cmyk = false, Inverted = false;
  int Colours = 0;
  JSAMPLE ColourMap[256] = {};
};

// The memory an open of the picture whose header has been read needs: its
// pixel store (8 bits for grey, which is then brought to 24) and, for a file
// of several scans, libjpeg's coefficients of the whole picture (64
// two-byte coefficients per block of each component). Sides are at most
// 65535, so nothing here can overflow.
std::uint64_t RoundUp(std::uint64_t value, int unit) {
  const std::uint64_t u = unit > 0 ? static_cast<std::uint64_t>(unit) : 1;
  return (value + u - 1) / u * u;
}

std::uint64_t BytesToOpen(const jpeg_decompress_struct& info) {
  const bool grey = info.num_components == 1;
  std::uint64_t bytes = Bitmap::StoreSizeFor(info.image_width, info.image_height, grey ? 8 : 24);
  if (grey) bytes += Bitmap::StoreSizeFor(info.image_width, info.image_height, 24);
  if (jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info))) {
    for (int c = 0; c < info.num_components; ++c) {
      const jpeg_component_info& comp = info.comp_info[c];
      // libjpeg rounds each component's blocks up to whole sampling units.
      const std::uint64_t blocksWide = RoundUp(comp.width_in_blocks, comp.h_samp_factor);
      const std::uint64_t blocksHigh = RoundUp(comp.height_in_blocks, comp.v_samp_factor);
      bytes += blocksWide * blocksHigh * DCTSIZE2 * sizeof(JCOEF);
    }
  }
  return bytes;
}

// Each phase returns 0 or the libjpeg message code of the fatal error.
// The file read a piece at a time, for a decoder that shows its rows as they
// come: the file is never held whole. Its end and an empty file are met as
// libjpeg's memory source meets them (a warning and an end-of-image marker;
// "empty input"); a read that fails stops the decoding.
struct FileSource {
  jpeg_source_mgr Manager{};  // first, so libjpeg's pointer to it is one to this
  int Fd = -1;
  std::unique_ptr<JOCTET[]> Buffer;
  bool Started = false;
  bool ReadFailed = false;
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  explicit FileSource(int fd) : Fd(fd), Buffer(std::make_unique_for_overwrite<JOCTET[]>(kPiece)) {
    Manager.init_source = [](j_decompress_ptr) {};
    Manager.fill_input_buffer = &Fill;
    Manager.skip_input_data = &Skip;
    Manager.resync_to_restart = jpeg_resync_to_restart;
    Manager.term_source = [](j_decompress_ptr) {};
  }
  static boolean Fill(j_decompress_ptr info) {
    auto* s = reinterpret_cast<FileSource*>(info->src);
    ssize_t n;
    do {
      n = ::read(s->Fd, s->Buffer.get(), kPiece);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      s->ReadFailed = true;
      ERREXIT(info, JERR_FILE_READ);
    }
    if (n == 0) {
      if (!s->Started) ERREXIT(info, JERR_INPUT_EMPTY);
      WARNMS(info, JWRN_JPEG_EOF);
      static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
      s->Manager.next_input_byte = kEnd;
      s->Manager.bytes_in_buffer = 2;
      return TRUE;
    }
    s->Started = true;
    s->Manager.next_input_byte = s->Buffer.get();
    s->Manager.bytes_in_buffer = static_cast<std::size_t>(n);
    return TRUE;
  }
  static void Skip(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    auto remaining = static_cast<std::size_t>(count);
    while (remaining > info->src->bytes_in_buffer) {
      remaining -= info->src->bytes_in_buffer;
      Fill(info);
    }
    info->src->next_input_byte += remaining;
    info->src->bytes_in_buffer -= remaining;
  }
};

// Reads the header from the source `install` puts in place.
template <typename Install>
int ReadHeaderPhase(Decompressor& d, Install&& install) {
  if (setjmp(d.Errors.Jump)) return d.Errors.Code;
  jpeg_create_decompress(&d.Info);
  d.Created = true;
  install(&d.Info);
  jpeg_read_header(&d.Info, TRUE);
  if (!MemoryCanHold(BytesToOpen(d.Info))) return JERR_OUT_OF_MEMORY;
  return 0;
}

int StartPhase(Decompressor& d, Started& started, bool buffered, unsigned denominator = 1) {
  if (setjmp(d.Errors.Jump)) return d.Errors.Code;
  jpeg_decompress_struct& info = d.Info;
  info.buffered_image = buffered ? TRUE : FALSE;
  info.scale_num = 1;
  info.scale_denom = denominator;
  info.dct_method = JDCT_FLOAT;
  info.do_block_smoothing = TRUE;
  info.do_fancy_upsampling = TRUE;
  if (info.num_components == 1) {
    info.quantize_colors = TRUE;
    info.desired_number_of_colors = kGreyColours;
    info.dither_mode = JDITHER_FS;
  } else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    info.out_color_space = JCS_CMYK;
  } else {
    info.out_color_space = JCS_EXT_BGR;
  }
  jpeg_start_decompress(&info);
  started.Width = info.output_width;
  started.Height = info.output_height;
  started.Grey = info.quantize_colors;
  started.Cmyk = info.out_color_space == JCS_CMYK;
  started.Inverted = info.saw_Adobe_marker;
  if (started.Grey) {
    started.Colours = info.actual_number_of_colors;
    for (int i = 0; i < started.Colours && i < 256; ++i) started.ColourMap[i] = info.colormap[0][i];
  }
  return 0;
}

std::uint8_t Scale(unsigned a, unsigned b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

// Puts out rows from the present output pass up to `end`, telling the feed
// of each batch; rows the feed shows already are written under its lock.
void PutOutRows(jpeg_decompress_struct& info, Bitmap& bitmap, JSAMPROW* rows, JDIMENSION end, PictureFeed* feed) {
  constexpr JDIMENSION kRowsAtOnce = 16;  // more than libjpeg gives in one call
  while (info.output_scanline < end) {
    const JDIMENSION rowsNow = std::min(kRowsAtOnce, end - info.output_scanline);
    bitmap.ReadyThrough(static_cast<std::int32_t>(info.output_scanline + rowsNow - 1));
    if (feed == nullptr) {
      jpeg_read_scanlines(&info, rows + info.output_scanline, rowsNow);
      continue;
    }
    if (info.output_scanline < static_cast<JDIMENSION>(feed->RowsShown())) {
      std::lock_guard lock(feed->RewriteLock());
      jpeg_read_scanlines(&info, rows + info.output_scanline, rowsNow);
    } else {
      jpeg_read_scanlines(&info, rows + info.output_scanline, rowsNow);
    }
    feed->Show(static_cast<std::int32_t>(info.output_scanline));
    if (feed->Cancelled()) return;
  }
}

// Rows are made ready in the bitmap just before libjpeg writes them, so a
// file whose data end early costs only the rows it held.
int ReadRowsPhase(Decompressor& d, Bitmap& bitmap, JSAMPROW* rows, bool cmyk, bool inverted, PictureFeed* feed) {
  if (setjmp(d.Errors.Jump)) return d.Errors.Code;
  jpeg_decompress_struct& info = d.Info;
  if (!cmyk) {
    PutOutRows(info, bitmap, rows, info.output_height, feed);
    if (feed != nullptr && feed->Cancelled()) return kCancelled;
  } else {
    JSAMPARRAY buffer =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1);
    while (info.output_scanline < info.output_height) {
      bitmap.ReadyThrough(static_cast<std::int32_t>(info.output_scanline));
      std::uint8_t* out = rows[info.output_scanline];
      jpeg_read_scanlines(&info, buffer, 1);
      const JSAMPLE* in = buffer[0];
      for (JDIMENSION x = 0; x < info.output_width; ++x, in += 4, out += 3) {
        const unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (inverted) {
          out[0] = Scale(y, k);
          out[1] = Scale(m, k);
          out[2] = Scale(c, k);
        } else {
          out[0] = Scale(255 - y, 255 - k);
          out[1] = Scale(255 - m, 255 - k);
          out[2] = Scale(255 - c, 255 - k);
        }
      }
      if (feed != nullptr) {
        feed->Show(static_cast<std::int32_t>(info.output_scanline));
        if (feed->Cancelled()) return kCancelled;
      }
    }
  }
  jpeg_finish_decompress(&info);
  return 0;
}

// Every row of a reduced decode at once; `cancelled` is asked between calls.
// For a file of several scans (`scans`, in buffered-image mode) the rows of
// its first scan.
int OverviewRowsPhase(Decompressor& d, JSAMPROW* rows, bool scans, const std::function<bool()>& cancelled) {
  if (setjmp(d.Errors.Jump)) return d.Errors.Code;
  jpeg_decompress_struct& info = d.Info;
  if (scans) {
    for (;;) {
      const int got = jpeg_consume_input(&info);
      if (got == JPEG_SCAN_COMPLETED || got == JPEG_REACHED_EOI || got == JPEG_SUSPENDED) break;
      if (cancelled && cancelled()) return kCancelled;
    }
    jpeg_start_output(&info, info.input_scan_number);
  }
  constexpr JDIMENSION kRowsAtOnce = 16;
  while (info.output_scanline < info.output_height) {
    jpeg_read_scanlines(&info, rows + info.output_scanline,
                        std::min(kRowsAtOnce, info.output_height - info.output_scanline));
    if (cancelled && cancelled()) return kCancelled;
  }
  // The scans not read are left to the decompressor's end, which drops them.
  if (!scans) jpeg_finish_decompress(&info);
  return 0;
}

// A file of several scans in buffered-image mode: the first scan over the
// rows the feed wants, then every scan over all rows.
int ReadScansPhase(Decompressor& d, Bitmap& bitmap, JSAMPROW* rows, PictureFeed& feed) {
  if (setjmp(d.Errors.Jump)) return d.Errors.Code;
  jpeg_decompress_struct& info = d.Info;
  for (;;) {
    const int got = jpeg_consume_input(&info);
    if (got == JPEG_SCAN_COMPLETED || got == JPEG_REACHED_EOI || got == JPEG_SUSPENDED) break;
    if (feed.Cancelled()) return kCancelled;
  }
  const JDIMENSION wanted = feed.WantedRows() > 0 ? static_cast<JDIMENSION>(feed.WantedRows()) : info.output_height;
  jpeg_start_output(&info, info.input_scan_number);
  PutOutRows(info, bitmap, rows, std::min(wanted, info.output_height), &feed);
  jpeg_finish_output(&info);
  if (feed.Cancelled()) return kCancelled;
  while (!jpeg_input_complete(&info)) {
    if (jpeg_consume_input(&info) == JPEG_SUSPENDED) break;
    if (feed.Cancelled()) return kCancelled;
  }
  jpeg_start_output(&info, info.input_scan_number);
  PutOutRows(info, bitmap, rows, info.output_height, &feed);
  if (feed.Cancelled()) return kCancelled;
  jpeg_finish_output(&info);
  jpeg_finish_decompress(&info);
  return 0;
}

void ThrowIf(int code) {
  if (code == kCancelled) throw SilentAbort();
  if (code != 0) throw Error(JpegErrorText(code));
}

// Installs libjpeg's memory source over `bytes`.
auto MemorySource(std::span<const std::uint8_t> bytes) {
  return [bytes](j_decompress_ptr info) { jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size())); };
}

Bitmap DecodeAfterHeader(Decompressor& d, ProgressSink* progress, PictureFeed* feed);

}  // namespace

void CheckJpegHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  Decompressor d;
  ThrowIf(ReadHeaderPhase(d, MemorySource(bytes)));
}

Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes, ProgressSink* progress, PictureFeed* feed) {
  Decompressor d;
  ThrowIf(ReadHeaderPhase(d, MemorySource(bytes)));
  return DecodeAfterHeader(d, progress, feed);
}

Bitmap DecodeJpegFile(int fd, ProgressSink* progress, PictureFeed* feed) {
  Decompressor d;
  FileSource source(fd);
  const int code = ReadHeaderPhase(d, [&source](j_decompress_ptr info) { info->src = &source.Manager; });
  if (source.ReadFailed) throw Error("Stream read error");
  ThrowIf(code);
  try {
    return DecodeAfterHeader(d, progress, feed);
  } catch (const Error&) {
    if (source.ReadFailed) throw Error("Stream read error");
    throw;
  }
}

Bitmap DecodeJpegOverview(int fd, int denominator, const std::function<bool()>& cancelled) {
  Decompressor d;
  FileSource source(fd);
  ThrowIf(ReadHeaderPhase(d, [&source](j_decompress_ptr info) { info->src = &source.Manager; }));
  if (d.Info.num_components != 3 || d.Info.jpeg_color_space == JCS_CMYK || d.Info.jpeg_color_space == JCS_YCCK)
    return {};
  // A file of several scans is put out after its first: reading the rest
  // would cost nearly the whole decode, and the first scan is the blocks'
  // averages, which an overview at 1/8 is anyway.
  const bool scans = jpeg_has_multiple_scans(&d.Info);
  Started started;
  ThrowIf(StartPhase(d, started, scans, static_cast<unsigned>(denominator)));
  Bitmap bitmap = WithOutOfMemoryMessage(JpegErrorText(JERR_OUT_OF_MEMORY), [&] {
    return Bitmap::ForOverwrite(static_cast<std::int32_t>(started.Width), static_cast<std::int32_t>(started.Height),
                                24);
  });
  std::vector<JSAMPROW> rows(started.Height);
  for (JDIMENSION y = 0; y < started.Height; ++y) rows[y] = bitmap.MutableRow(static_cast<std::int32_t>(y));
  ThrowIf(OverviewRowsPhase(d, rows.data(), scans, cancelled));
  return bitmap;
}

namespace {

Bitmap DecodeAfterHeader(Decompressor& d, ProgressSink* progress, PictureFeed* feed) {
  // Grey files come to 24 bits only when complete, so they are not fed.
  if (d.Info.num_components == 1) feed = nullptr;
  const bool scans = feed != nullptr && jpeg_has_multiple_scans(&d.Info) && d.Info.jpeg_color_space != JCS_CMYK &&
                     d.Info.jpeg_color_space != JCS_YCCK;
  // Output is at full scale, so the picture has the header's rows.
  JpegProgress monitor(progress, d.Info.image_height);
  monitor.Attach(reinterpret_cast<j_common_ptr>(&d.Info));
  Started started;
  ThrowIf(StartPhase(d, started, scans));
  Bitmap bitmap;
  std::vector<JSAMPROW> rows;
  WithOutOfMemoryMessage(JpegErrorText(JERR_OUT_OF_MEMORY), [&] {
    bitmap = Bitmap::ForRowsInOrder(static_cast<std::int32_t>(started.Width), static_cast<std::int32_t>(started.Height),
                                    started.Grey ? 8 : 24, false);
    rows.resize(started.Height);
  });
  for (JDIMENSION y = 0; y < started.Height; ++y) rows[y] = bitmap.MutableRow(static_cast<std::int32_t>(y));
  // The row pointers are taken before the feed shares the store, which would
  // make MutableRow detach it.
  if (feed != nullptr) feed->Laid(bitmap);
  ThrowIf(scans ? ReadScansPhase(d, bitmap, rows.data(), *feed)
                : ReadRowsPhase(d, bitmap, rows.data(), started.Cmyk, started.Inverted, feed));
  if (started.Grey) {
    bitmap.Palette.resize(static_cast<std::size_t>(started.Colours));
    for (int i = 0; i < started.Colours; ++i) {
      const std::uint8_t v = started.ColourMap[i];
      bitmap.Palette[static_cast<std::size_t>(i)] = PaletteEntry{v, v, v, 0};
    }
  }
  monitor.Finish();
  return bitmap;
}

}  // namespace

Bitmap ReadJpegFile(const std::string& path, ProgressSink* progress) {
  const FileBytes bytes =
      WithOutOfMemoryMessage(JpegErrorText(JERR_OUT_OF_MEMORY), [&] { return ReadWholeFile(path); });
  CheckJpegHeader(bytes.View());
  return DecodeJpeg(bytes.View(), progress);
}

}  // namespace punctara
