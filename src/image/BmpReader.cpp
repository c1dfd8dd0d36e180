// BMP decoder for Open image and the mask bitmap.
//
// Supported: the 14-byte file header ("BM"); the OS/2 12-byte core header and
// Windows info headers of 40 bytes and more (masks inside the 52-byte and
// longer ones, after a 40-byte header otherwise); 1, 4, 8, 16, 24 and 32 bits
// per pixel; no compression, bit fields (16 and 32 bits), RLE8 and RLE4 with
// their end-of-line, end-of-bitmap and delta escapes; bottom-up and top-down
// rows. Every file decodes straight into 24 bits per pixel, so the later
// conversion to 24 bits has nothing to do for a BMP; the colour table (at most
// 256 entries kept) and the header style go with the bitmap.
//
// Choices where files and readers disagree:
// - Pixel rows follow the colour table directly. When the header's pixel-data
//   offset points further on and the rows fit from there, they are read from
//   that offset instead, so files that leave a gap before their pixels (an
//   embedded colour profile, alignment) read right; an offset that points
//   back into the headers or past the end of the file is ignored.
// - Whatever cannot be made into a bitmap fails with "Bitmap image is not
//   valid" (there is no system error code to report here): an unsupported
//   depth or compression, and a picture whose 24-bit pixel store cannot be
//   had now (more than the memory available or the process's limits allow).
//   That check comes before the rows are looked for, so a declared size
//   that no machine could hold says so rather than "Stream read error".
// - "Stream read error" when the file ends inside the file header, the info
//   header, the bit-field masks, the colour table or the pixel rows (only the
//   padding of the last row may be missing). Nothing is allocated before the
//   rows are known to be in the file; every byte offset is computed in size_t
//   through one helper.
// - Run-length data need not cover the bitmap: pixels it skips (delta and
//   end-of-line escapes, data ending early) take colour-table entry 0, runs
//   past the end of a row or of the bitmap are dropped. A few escapes may
//   describe a huge blank picture; it is made when its memory can be had.
// - Progress is counted in rows of the file; a run-length bitmap reports the
//   rows its escapes move on to.
// - A pixel index beyond the colour table gives black. A zero bit-field mask
//   gives 0 in its channel; channels narrower or wider than 8 bits are scaled
//   to 0..255 with rounding.
#include "image/BmpReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "common/Error.h"
#include "common/FileIo.h"
#include "common/MemoryBudget.h"

namespace punctara {

namespace {

constexpr const char* kNotValid = "Bitmap image is not valid";
constexpr const char* kReadError = "Stream read error";

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kHeaderWithMasks = 52;
constexpr int kOutputBits = 24;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

[[noreturn]] void Fail(const char* message) { throw Error(message); }

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The byte offset of item `index` when each item takes `bytesEach` bytes.
// Every offset into the file or a row is computed here, in size_t, so no
// product of pixel counts is ever formed in int.
constexpr std::size_t OffsetOf(std::int64_t index, std::size_t bytesEach) {
  return static_cast<std::size_t>(index) * bytesEach;
}

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  std::uint32_t Mask = 0;
  int Shift = 0;
  std::uint64_t Max = 0;

  explicit Channel(std::uint32_t mask) : Mask(mask) {
    if (mask != 0) {
      Shift = std::countr_zero(mask);
      Max = mask >> Shift;
    }
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (Max == 0) return 0;
    const std::uint64_t v = (pixel & Mask) >> Shift;
    return static_cast<std::uint8_t>((v * 255 + Max / 2) / Max);
  }
};

// What the headers say about the picture and where its parts lie.
struct Layout {
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // rows, always >= 0
  bool TopDown = false;
  int BitsPerPixel = 0;
  std::uint32_t Compression = kRgb;
  std::uint32_t ImageSize = 0;
  std::array<std::uint32_t, 3> Masks{};  // red, green, blue
  HeaderStyle Style = HeaderStyle::Windows;
  std::uint64_t Colours = 0;     // entries in the colour table
  std::size_t EntrySize = 4;     // bytes per colour-table entry
  std::uint64_t TableStart = 0;  // file offset of the colour table
  std::uint32_t DataOffset = 0;  // the file header's pixel-data offset
  bool RunLength() const { return Compression == kRle8 || Compression == kRle4; }
  std::uint64_t RowsStart() const { return TableStart + Colours * EntrySize; }
};

// Colours of the palette indices as blue, green, red and a zero byte, so one
// four-byte store writes a pixel; indices past the table are black.
using ColourLookup = std::array<std::uint32_t, 256>;

ColourLookup LookupFor(const std::vector<PaletteEntry>& palette) {
  ColourLookup lookup{};
  for (std::size_t i = 0; i < palette.size() && i < lookup.size(); ++i) {
    const std::uint8_t bgr0[4] = {palette[i].Blue, palette[i].Green, palette[i].Red, 0};
    std::memcpy(&lookup[i], bgr0, 4);
  }
  return lookup;
}

std::uint8_t* TargetRow(Bitmap& bitmap, const Layout& layout, std::int64_t fileRow) {
  const auto y = layout.TopDown ? fileRow : layout.Height - 1 - fileRow;
  return bitmap.MutableRow(static_cast<std::int32_t>(y));
}

std::uint8_t* PixelIn(std::uint8_t* row, std::int64_t x) { return row + OffsetOf(x, 3); }

// ---- Header -> layout ----

void ReadCoreHeader(const std::uint8_t* h, Layout& layout, int& planes) {
  layout.Style = HeaderStyle::Os2;
  layout.Width = U16(h + 4);
  layout.Height = U16(h + 6);
  planes = U16(h + 8);
  layout.BitsPerPixel = U16(h + 10);
  layout.EntrySize = 3;
}

void ReadInfoHeader(const std::uint8_t* h, Layout& layout, int& planes) {
  const auto width = static_cast<std::int32_t>(U32(h + 4));
  const auto height = static_cast<std::int32_t>(U32(h + 8));
  planes = U16(h + 12);
  layout.BitsPerPixel = U16(h + 14);
  layout.Compression = U32(h + 16);
  layout.ImageSize = U32(h + 20);
  layout.Colours = U32(h + 32);
  if (width < 0 || height == std::numeric_limits<std::int32_t>::min()) Fail(kNotValid);
  layout.Width = width;
  layout.Height = height < 0 ? -height : height;
  layout.TopDown = height < 0;
}

void CheckDepthAndCompression(const Layout& layout) {
  const int bpp = layout.BitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Fail(kNotValid);
  const bool fits = layout.Compression == kRgb || (layout.Compression == kRle8 && bpp == 8) ||
                    (layout.Compression == kRle4 && bpp == 4) ||
                    (layout.Compression == kBitFields && (bpp == 16 || bpp == 32));
  if (!fits) Fail(kNotValid);
}

// The channel masks: from the header or the three words after a 40-byte one
// (which then come before the colour table), or the depth's defaults.
void ReadMasks(std::span<const std::uint8_t> file, std::uint32_t headerSize, Layout& layout) {
  if (layout.Compression == kBitFields) {
    std::uint64_t at = kFileHeaderSize + kInfoHeaderSize;
    if (headerSize < kHeaderWithMasks) {
      if (layout.TableStart + 12 > file.size()) Fail(kReadError);
      at = layout.TableStart;
      layout.TableStart += 12;
    }
    const std::uint8_t* masks = file.data() + at;
    layout.Masks = {U32(masks), U32(masks + 4), U32(masks + 8)};
  } else if (layout.BitsPerPixel == 16) {
    layout.Masks = {0x7C00, 0x03E0, 0x001F};
  } else if (layout.BitsPerPixel == 32) {
    layout.Masks = {0xFF0000, 0x00FF00, 0x0000FF};
  }
}

Layout ReadLayout(std::span<const std::uint8_t> file) {
  const std::size_t size = file.size();
  if (size < kFileHeaderSize) Fail(kReadError);
  if (file[0] != 'B' || file[1] != 'M') Fail(kNotValid);
  if (size < kFileHeaderSize + 4) Fail(kReadError);
  const std::uint32_t headerSize = U32(file.data() + kFileHeaderSize);
  if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) Fail(kNotValid);
  if (std::uint64_t{headerSize} > size - kFileHeaderSize) Fail(kReadError);

  Layout layout;
  layout.DataOffset = U32(file.data() + 10);
  layout.TableStart = kFileHeaderSize + std::uint64_t{headerSize};
  int planes = 0;
  if (headerSize == kCoreHeaderSize) {
    ReadCoreHeader(file.data() + kFileHeaderSize, layout, planes);
  } else {
    ReadInfoHeader(file.data() + kFileHeaderSize, layout, planes);
  }
  if (planes != 1) Fail(kNotValid);
  CheckDepthAndCompression(layout);
  ReadMasks(file, headerSize, layout);
  if (layout.Colours == 0 && layout.BitsPerPixel <= 8) layout.Colours = std::uint64_t{1} << layout.BitsPerPixel;
  return layout;
}

// ---- Colour table ----

// The first 256 entries of the colour table, which must lie whole in the file.
std::vector<PaletteEntry> ReadColourTable(std::span<const std::uint8_t> file, const Layout& layout) {
  const std::uint64_t size = file.size();
  if (layout.TableStart > size || layout.Colours * layout.EntrySize > size - layout.TableStart) Fail(kReadError);
  std::vector<PaletteEntry> palette(static_cast<std::size_t>(std::min<std::uint64_t>(layout.Colours, 256)));
  const std::uint8_t* table = file.data() + layout.TableStart;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::uint8_t* e = table + OffsetOf(static_cast<std::int64_t>(i), layout.EntrySize);
    palette[i] = PaletteEntry{e[0], e[1], e[2], 0};
  }
  return palette;
}

// The pixel store must be expressible and its memory obtainable now.
void CheckBitmapCanBeMade(const Layout& layout) {
  const std::size_t store = Bitmap::StoreSizeFor(layout.Width, layout.Height, kOutputBits);
  if (store == 0 || !MemoryCanHold(store)) Fail(kNotValid);
}

// ---- Run-length rows ----

void FillWithEntryZero(Bitmap& out, const std::vector<PaletteEntry>& palette) {
  const std::uint32_t background = LookupFor(palette)[0];
  if (background == 0) return;  // the store starts out black
  std::uint8_t* first = out.MutableRow(0);
  for (std::int64_t x = 0; x < out.Width(); ++x) std::memcpy(PixelIn(first, x), &background, 3);
  for (std::int32_t y = 1; y < out.Height(); ++y) std::memcpy(out.MutableRow(y), first, OffsetOf(out.Width(), 3));
}

// Expands RLE8 or RLE4 data; stops quietly where the data or the bitmap ends.
void ExpandRunLength(std::span<const std::uint8_t> data, const Layout& layout, const ColourLookup& lookup, Bitmap& out,
                     ProgressMeter& meter) {
  const bool four = layout.Compression == kRle4;
  const std::int64_t width = layout.Width;
  std::int64_t x = 0, y = 0;
  std::size_t i = 0;
  std::uint8_t* row = TargetRow(out, layout, 0);
  std::int64_t rowOf = 0;  // the file row `row` points to
  auto put = [&](unsigned index) {
    if (x < width && y < layout.Height) {
      if (rowOf != y) row = TargetRow(out, layout, rowOf = y);
      std::memcpy(PixelIn(row, x), &lookup[index], 3);
    }
    ++x;
  };
  while (i + 2 <= data.size() && y < layout.Height) {
    const unsigned count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // A run: one index, or two alternating nibbles for RLE4.
      const unsigned n = static_cast<unsigned>(std::min<std::int64_t>(count, std::max<std::int64_t>(width - x, 0)));
      for (unsigned k = 0; k < n; ++k) put(four ? (k % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      x += count - n;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
      meter.Advance(static_cast<std::uint64_t>(y));
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      if (i + 2 > data.size()) break;
      x += data[i];
      y += data[i + 1];
      i += 2;
      meter.Advance(static_cast<std::uint64_t>(y));
    } else {  // absolute: value indices, padded to a 16-bit boundary
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      const std::size_t padded = bytes + (bytes & 1);
      const std::size_t available = std::min(bytes, data.size() - i);
      for (unsigned k = 0; k < value; ++k) {
        const std::size_t at = four ? k / 2 : k;
        if (at >= available) break;
        put(four ? (k % 2 == 0 ? data[i + at] >> 4 : data[i + at] & 0x0F) : data[i + at]);
      }
      i += std::min(padded, data.size() - i);
    }
  }
}

Bitmap DecodeRunLengthRows(std::span<const std::uint8_t> file, const Layout& layout,
                           const std::vector<PaletteEntry>& palette, ProgressSink* progress) {
  std::uint64_t start = layout.RowsStart();
  if (layout.DataOffset > start && layout.DataOffset < file.size()) start = layout.DataOffset;
  std::uint64_t length = file.size() - std::min<std::uint64_t>(start, file.size());
  if (layout.ImageSize != 0 && layout.ImageSize < length) length = layout.ImageSize;
  Bitmap out(layout.Width, layout.Height, kOutputBits);
  FillWithEntryZero(out, palette);
  ProgressMeter meter(progress, static_cast<std::uint64_t>(layout.Height));
  ExpandRunLength(file.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length)), layout,
                  LookupFor(palette), out, meter);
  meter.Finish();
  return out;
}

// ---- Uncompressed rows ----

void DecodeIndexedRow(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, int bits,
                      const ColourLookup& lookup) {
  if (bits == 8) {
    // Each four-byte store overlaps the next pixel, except for the last pixel
    // of the row, which must not touch the row after it.
    std::int32_t x = 0;
    for (; x + 1 < width; ++x, dst += 3) std::memcpy(dst, &lookup[src[x]], 4);
    if (x < width) std::memcpy(dst, &lookup[src[x]], 3);
    return;
  }
  const int perByte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  for (std::int32_t x = 0; x < width; ++x, dst += 3) {
    const int shift = 8 - bits * (x % perByte + 1);
    const unsigned index = (src[x / perByte] >> shift) & mask;
    std::memcpy(dst, &lookup[index], 3);
  }
}

template <typename ReadPixel>
void DecodeMaskedRow(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, int bytesPerPixel,
                     const std::array<Channel, 3>& rgb, ReadPixel read) {
  for (std::int32_t x = 0; x < width; ++x, src += bytesPerPixel, dst += 3) {
    const std::uint32_t pixel = read(src);
    dst[0] = rgb[2](pixel);
    dst[1] = rgb[1](pixel);
    dst[2] = rgb[0](pixel);
  }
}

void DecodeUncompressed(const std::uint8_t* data, const Layout& layout, const std::vector<PaletteEntry>& palette,
                        Bitmap& out, ProgressMeter& meter) {
  const std::size_t srcStride = Bitmap::StrideFor(layout.Width, layout.BitsPerPixel);
  const std::int32_t width = layout.Width;
  const ColourLookup lookup = LookupFor(palette);
  const std::array<Channel, 3> rgb{Channel(layout.Masks[0]), Channel(layout.Masks[1]), Channel(layout.Masks[2])};
  const bool plain32 =
      layout.BitsPerPixel == 32 && layout.Masks[0] == 0xFF0000 && layout.Masks[1] == 0xFF00 && layout.Masks[2] == 0xFF;
  for (std::int64_t r = 0; r < layout.Height; ++r) {
    const std::uint8_t* src = data + OffsetOf(r, srcStride);
    std::uint8_t* dst = TargetRow(out, layout, r);
    switch (layout.BitsPerPixel) {
      case 1:
      case 4:
      case 8: DecodeIndexedRow(src, dst, width, layout.BitsPerPixel, lookup); break;
      case 24: std::memcpy(dst, src, OffsetOf(width, 3)); break;
      case 32:
        if (plain32) {
          for (std::int32_t x = 0; x < width; ++x, src += 4, dst += 3) std::memcpy(dst, src, 3);
        } else {
          DecodeMaskedRow(src, dst, width, 4, rgb, U32);
        }
        break;
      case 16: DecodeMaskedRow(src, dst, width, 2, rgb, U16); break;
    }
    meter.Advance(static_cast<std::uint64_t>(r) + 1);
  }
}

Bitmap DecodeUncompressedRows(std::span<const std::uint8_t> file, const Layout& layout,
                              const std::vector<PaletteEntry>& palette, ProgressSink* progress) {
  // Every row must be there; only the last row's padding may be missing.
  const std::uint64_t srcStride = Bitmap::StrideFor(layout.Width, layout.BitsPerPixel);
  const std::uint64_t rowBytes = (std::uint64_t(layout.Width) * std::uint64_t(layout.BitsPerPixel) + 7) / 8;
  const std::uint64_t lowerRows = std::uint64_t(layout.Height) - 1;
  if (srcStride == 0 ||
      (lowerRows != 0 && srcStride > (std::numeric_limits<std::uint64_t>::max() - rowBytes) / lowerRows)) {
    Fail(kNotValid);
  }
  const std::uint64_t needed = srcStride * lowerRows + rowBytes;
  const std::uint64_t size = file.size();
  std::uint64_t start = layout.RowsStart();
  if (layout.DataOffset > start && layout.DataOffset <= size && needed <= size - layout.DataOffset) {
    start = layout.DataOffset;
  }
  if (start > size || needed > size - start) Fail(kReadError);
  Bitmap out = Bitmap::ForOverwrite(layout.Width, layout.Height, kOutputBits);
  ProgressMeter meter(progress, static_cast<std::uint64_t>(layout.Height));
  DecodeUncompressed(file.data() + start, layout, palette, out, meter);
  meter.Finish();
  return out;
}

// ---- The whole file ----

Bitmap Decode(std::span<const std::uint8_t> file, ProgressSink* progress) {
  if (file.empty()) return Bitmap();
  const Layout layout = ReadLayout(file);
  std::vector<PaletteEntry> palette = ReadColourTable(file, layout);
  Bitmap out;
  if (layout.Width == 0 || layout.Height == 0) {
    out = Bitmap(layout.Width, layout.Height, kOutputBits);
  } else {
    CheckBitmapCanBeMade(layout);
    out = layout.RunLength() ? DecodeRunLengthRows(file, layout, palette, progress)
                             : DecodeUncompressedRows(file, layout, palette, progress);
  }
  out.Palette = std::move(palette);
  out.Style = layout.Style;
  return out;
}

}  // namespace

Bitmap ReadBmp(std::span<const std::uint8_t> bytes, ProgressSink* progress) {
  try {
    return Decode(bytes, progress);
  } catch (const std::bad_alloc&) {
    throw Error(kNotValid);
  } catch (const std::length_error&) {
    throw Error(kNotValid);
  }
}

Bitmap ReadBmpFile(const std::string& path, ProgressSink* progress) {
  const FileBytes bytes = WithOutOfMemoryMessage(kNotValid, [&] { return ReadWholeFile(path); });
  return ReadBmp(bytes.View(), progress);
}

}  // namespace punctara
