// TIFF decoder for Open image: libtiff reading the file block by block as it
// needs it (or bytes held in memory), first page only, without mapping.
//
// Read directly, strip by strip or tile by tile: grey (1, 2, 4, 8 or 16 bits,
// black or white as zero), palette (1, 2, 4 or 8 bits), RGB (8 or 16 bits),
// each with any extra samples (alpha), which are dropped, its samples
// interleaved or in separate planes; samples stored as
// unsigned or signed whole numbers (signed ones shifted so that the most
// negative shows black); any compression libtiff decodes (none,
// LZW, Deflate, PackBits, JPEG; JPEG's YCbCr comes back as RGB). 8-bit and
// smaller samples are converted into the bitmap's rows as each block is
// decoded. 16-bit samples are gathered first (and may be kept by the caller),
// since the display stretch needs the whole picture's range: one range over all colour samples, so colours
// keep their balance.
//
// Any other layout libtiff can show (CMYK, CIE Lab, YCbCr without JPEG,
// old-style JPEG) goes through libtiff's RGBA reader at 8 bits, one band of
// strips or tiles at a time, stopping at the first block it cannot read.
// What neither handles (floating-point samples, for one) is not supported.
//
// The picture is decoded in stored order and then turned as the orientation
// tag says.
//
// Choices:
// - A picture, and each of its tiles, may hold at most kPixelsPerByte pixels
//   per byte of the file, checked with the header before anything large is
//   allocated; a pixel may have at most kMaxSamples samples. Where the
//   compression has a known largest expansion, the stored samples must fit
//   in what the file's bytes can expand to, so a small file that declares a
//   large picture is refused before the picture's store is made. The store
//   takes memory only as decoded rows arrive.
// - A block libtiff cannot decode fails the whole picture; a block that
//   decodes short leaves the rest of its rows black.
// - A palette picture whose colour map cannot be read is not valid (libtiff
//   would show it as grey), nor is a file that ends before the data of any
//   of its tags (libtiff would drop the tag and go on).
// - A colour map whose entries all lie below 256 was written with 8-bit
//   values (some old writers do), and is read as such.
#include "image/TiffReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "common/Error.h"
#include "common/MemoryBudget.h"
#include "image/Orientation.h"
#include "image/SampleStretch.h"
#include "image/SwapRedBlue.h"
#include "image/TiffFileInput.h"
#include "image/TiffMemory.h"

namespace punctara {

namespace {

constexpr std::uint64_t kPixelsPerByte = 65536;
constexpr std::uint16_t kMaxSamples = 16;  // colour, alpha and a few more
constexpr const char* kNotValid = "TIFF image is not valid";
constexpr const char* kNotSupported = "TIFF image is not supported";

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// What libtiff's first error says about the file, in a sentence of ours;
// "" when it reported none. libtiff's own words name its internal handle
// and positions such as scanline 4294967295, which tell the user nothing.
std::string WhatIsWrong(const TiffReport& file) {
  if (file.PixelDataCut) return "the file ends before its picture data do";
  if (file.PixelDataDamaged) return "its picture data are damaged";
  if (file.FirstError.empty()) return "";
  const std::string& format = file.FirstErrorFormat;
  const auto says = [&](const char* words) { return format.find(words) != std::string::npos; };
  if (says("missing required")) {
    // libtiff names the tag in quotes.
    const std::size_t open = file.FirstError.find('"');
    const std::size_t close = open == std::string::npos ? open : file.FirstError.find('"', open + 1);
    if (close != std::string::npos)
      return "it lacks its " + file.FirstError.substr(open + 1, close - open - 1) + " tag";
    return "it lacks a tag every picture needs";
  }
  if (says("directory") || says("Directory") || says("IFD")) return "its first page's tags cannot be read";
  if (says("Read error") || says("Seek error") || says("Cannot read") || says("Cannot seek") || says("read past") ||
      says("Not enough data") || says("Premature") || says("EOF")) {
    return "the file ends before its picture data do";
  }
  if (says("Out of memory") || says("allocate") || says("Cannot handle zero") || says("too large")) {
    return "a block of its picture data is larger than it can be";
  }
  return "its picture data are damaged";
}

[[noreturn]] void Fail(const char* what, const TiffReport& file, const char* fallback) {
  std::string detail = WhatIsWrong(file);
  if (detail.empty()) detail = fallback;
  throw Error(std::string(what) + (detail.empty() ? "" : ": " + detail));
}

enum class Kind { Grey, Palette, Rgb };

// The first page's layout as far as the direct path needs it.
struct Layout {
  std::uint32_t Width = 0, Height = 0;
  std::uint16_t Bits = 1, Samples = 1, Photometric = 0, Planar = PLANARCONFIG_CONTIG, Format = SAMPLEFORMAT_UINT;
  std::uint16_t Orientation = ORIENTATION_TOPLEFT;
  Kind Type = Kind::Grey;
  bool WhiteIsZero = false;
  bool Tiled = false;
  std::uint32_t BlockWidth = 0, BlockHeight = 0;  // a strip is as wide as the picture
  bool Separate = false;                          // one plane per sample
  int Planes = 1;                                 // planes to read: the colour ones
  std::size_t BlockSamples() const { return Separate ? 1 : Samples; }
};

// True when the direct path reads this layout; fills in its kind.
bool DirectlyReadable(Layout& l) {
  l.Separate = l.Planar == PLANARCONFIG_SEPARATE && l.Samples > 1;
  l.Planes = l.Separate && l.Photometric == PHOTOMETRIC_RGB ? 3 : 1;
  if (l.Format != SAMPLEFORMAT_UINT && l.Format != SAMPLEFORMAT_INT && l.Format != SAMPLEFORMAT_VOID) return false;
  if (l.Format == SAMPLEFORMAT_INT && l.Bits != 8 && l.Bits != 16) return false;
  switch (l.Photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
      l.Type = Kind::Grey;
      l.WhiteIsZero = l.Photometric == PHOTOMETRIC_MINISWHITE;
      if (l.Bits < 8 && l.Samples != 1 && !l.Separate) return false;
      return l.Samples >= 1 && (l.Bits == 1 || l.Bits == 2 || l.Bits == 4 || l.Bits == 8 || l.Bits == 16);
    case PHOTOMETRIC_PALETTE:
      l.Type = Kind::Palette;
      return l.Samples == 1 && (l.Bits == 1 || l.Bits == 2 || l.Bits == 4 || l.Bits == 8);
    case PHOTOMETRIC_RGB: l.Type = Kind::Rgb; return l.Samples >= 3 && (l.Bits == 8 || l.Bits == 16);
    default: return false;
  }
}

Layout ReadLayout(TIFF* tif) {
  Layout l;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.Width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.Height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.Bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.Samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.Planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.Format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.Orientation);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.Photometric)) {
    // Files without the tag exist; their samples say what they most likely are.
    l.Photometric = l.Samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  if (compression == COMPRESSION_JPEG && l.Photometric == PHOTOMETRIC_YCBCR) {
    // libjpeg converts to RGB and upsamples as it decodes.
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    l.Photometric = PHOTOMETRIC_RGB;
  }
  l.Tiled = TIFFIsTiled(tif) != 0;
  if (l.Tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &l.BlockWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &l.BlockHeight);
  } else {
    l.BlockWidth = l.Width;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &l.BlockHeight);
    l.BlockHeight = std::min(l.BlockHeight, l.Height);
  }
  return l;
}

// Converts runs of stored pixels of 8 bits or less into blue-green-red.
class SmallSampleConverter {
 public:
  SmallSampleConverter(const Layout& l, TIFF* tif, Bitmap& bitmap) : layout_(l) {
    // Signed samples are moved to offset binary, which keeps their order:
    // the most negative shows black, as for 16 bits.
    if (l.Format == SAMPLEFORMAT_INT && l.Bits == 8 && l.Type != Kind::Palette) flip_ = 0x80;
    if (l.Type == Kind::Rgb) return;
    const unsigned levels = 1u << l.Bits;
    if (l.Type == Kind::Grey) {
      for (unsigned v = 0; v < levels; ++v) {
        auto g = static_cast<std::uint8_t>((v ^ flip_) * 255 / (levels - 1));
        if (l.WhiteIsZero) g = static_cast<std::uint8_t>(255 - g);
        colours_[v][0] = colours_[v][1] = colours_[v][2] = g;
      }
      return;
    }
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return;  // all black; libtiff requires one
    bool eightBit = true;
    for (unsigned i = 0; i < levels; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const auto level = [eightBit](std::uint16_t v) { return static_cast<std::uint8_t>(eightBit ? v : v >> 8); };
    bitmap.Palette.resize(levels);
    for (unsigned i = 0; i < levels; ++i) {
      const PaletteEntry e{level(blue[i]), level(green[i]), level(red[i]), 0};
      bitmap.Palette[i] = e;
      colours_[i][0] = e.Blue;
      colours_[i][1] = e.Green;
      colours_[i][2] = e.Red;
    }
  }

  // `count` pixels of `plane` from the start of `in` (byte-aligned) to `out`.
  void Convert(const std::uint8_t* in, std::uint8_t* out, std::uint32_t count, int plane) const {
    const std::size_t step = layout_.BlockSamples();
    const std::uint8_t flip = flip_;
    if (layout_.Separate && layout_.Type == Kind::Rgb) {
      out += 2 - plane;
      for (std::uint32_t x = 0; x < count; ++x, out += 3) *out = in[x] ^ flip;
    } else if (layout_.Type == Kind::Rgb && step == 3 && flip == 0) {
      CopySwappingRedBlue(in, out, count);
    } else if (layout_.Type == Kind::Rgb) {
      for (std::uint32_t x = 0; x < count; ++x, in += step, out += 3) {
        out[0] = in[2] ^ flip;
        out[1] = in[1] ^ flip;
        out[2] = in[0] ^ flip;
      }
    } else if (layout_.Bits == 8) {
      for (std::uint32_t x = 0; x < count; ++x, in += step, out += 3) std::memcpy(out, colours_[*in], 3);
    } else {
      const unsigned bits = layout_.Bits, mask = (1u << bits) - 1;
      for (std::uint32_t x = 0; x < count; ++x, out += 3) {
        const std::size_t bit = std::size_t{x} * bits;
        const unsigned v = (in[bit / 8] >> (8 - bits - bit % 8)) & mask;
        std::memcpy(out, colours_[v], 3);
      }
    }
  }

 private:
  const Layout& layout_;
  std::uint8_t flip_ = 0;
  std::uint8_t colours_[256][3] = {};
};

// Gathers 16-bit colour samples (one for grey, three for RGB) in stored order.
class DeepSampleGatherer {
 public:
  DeepSampleGatherer(const Layout& l, std::uint16_t* samples)
      : layout_(l), channels_(l.Type == Kind::Rgb ? 3 : 1), samples_(samples) {}

  void Convert(const std::uint8_t* in, std::size_t x0, std::size_t y, std::uint32_t count, int plane) const {
    std::uint16_t* out = samples_ + (y * layout_.Width + x0) * channels_;
    const auto* s = reinterpret_cast<const std::uint16_t*>(in);
    // Signed samples are moved to offset binary, which keeps their order.
    const std::uint16_t flip = layout_.Format == SAMPLEFORMAT_INT ? 0x8000 : 0;
    if (layout_.Separate) {
      out += plane;
      for (std::uint32_t x = 0; x < count; ++x, out += channels_) *out = static_cast<std::uint16_t>(s[x] ^ flip);
      return;
    }
    for (std::uint32_t x = 0; x < count; ++x, s += layout_.Samples) {
      for (std::size_t c = 0; c < channels_; ++c) *out++ = static_cast<std::uint16_t>(s[c] ^ flip);
    }
  }

 private:
  const Layout& layout_;
  std::size_t channels_;
  std::uint16_t* samples_;
};

// Decodes every strip or tile of the first page's colour planes and hands
// each stored row piece to `convert(in, x0, y, count, plane)`. Returns false
// when libtiff failed. Progress counts the rows of the last plane.
template <typename Convert>
bool ForEachRowPiece(TIFF* tif, const TiffReport& file, const Layout& l, ProgressMeter& meter, Convert convert) {
  const tmsize_t blockSize = l.Tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
  const tmsize_t rowBytes = l.Tiled ? TIFFTileRowSize(tif) : TIFFScanlineSize(tif);
  if (blockSize <= 0 || rowBytes <= 0) return false;
  // A large block takes memory as it is decoded into.
  const auto held = MakeZeroed<std::uint8_t>(static_cast<std::size_t>(blockSize));
  const std::span<std::uint8_t> block(held.get(), static_cast<std::size_t>(blockSize));
  for (int plane = 0; plane < l.Planes; ++plane) {
    const auto sample = static_cast<std::uint16_t>(plane);
    for (std::uint32_t y0 = 0; y0 < l.Height; y0 += l.BlockHeight) {
      const std::uint32_t rows = std::min(l.BlockHeight, l.Height - y0);
      for (std::uint32_t x0 = 0; x0 < l.Width; x0 += l.BlockWidth) {
        const std::uint32_t columns = std::min(l.BlockWidth, l.Width - x0);
        const tmsize_t got =
            l.Tiled ? TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x0, y0, 0, sample), block.data(), blockSize)
                    : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, sample), block.data(), blockSize);
        if (got < 0 || file.PixelDataCut || file.PixelDataDamaged) return false;
        std::memset(block.data() + got, 0, static_cast<std::size_t>(blockSize - got));
        for (std::uint32_t r = 0; r < rows; ++r) {
          convert(block.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes), x0, y0 + r, columns,
                  plane);
        }
      }
      if (plane == l.Planes - 1) meter.Advance(y0 + rows);
    }
  }
  return true;
}

// libtiff's reason for not converting a layout ("Sorry, can not handle
// image with ..."), as the rest of a sentence of ours.
std::string WhyNotShown(std::string reason) {
  constexpr std::string_view kSorry = "Sorry, can not handle ";
  if (reason.starts_with(kSorry)) reason.erase(0, kSorry.size());
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
  if (reason.empty() || reason == "image") return "its layout cannot be shown";
  return "cannot show " + reason;
}

// Reads the layouts the direct path does not, through libtiff's RGBA reader,
// one band of blocks at a time: a band held at once rather than the whole
// picture, and the first block libtiff cannot read fails the picture instead
// of leaving other content in its rows.
Bitmap ReadThroughRgba(TIFF* tif, const TiffReport& file, const Layout& l, ProgressMeter& meter) {
  char reason[1024] = {};
  if (!TIFFRGBAImageOK(tif, reason)) throw Error(std::string(kNotSupported) + ": " + WhyNotShown(reason));
  TIFFRGBAImage image{};
  if (!TIFFRGBAImageBegin(&image, tif, 1, reason)) throw Error(std::string(kNotSupported) + ": " + WhyNotShown(reason));
  struct Ender {
    TIFFRGBAImage& Image;
    ~Ender() { TIFFRGBAImageEnd(&Image); }
  } ender{image};
  // Stored order: the turn is done afterwards, as for the direct path.
  image.req_orientation = image.orientation;
  // A band of whole blocks, so each block is decoded once.
  const std::uint32_t band = std::min(l.BlockHeight, l.Height);
  Bitmap bitmap;
  ZeroedArray<std::uint32_t> raster;
  try {
    bitmap = Bitmap::ForRowsInOrder(static_cast<std::int32_t>(l.Width), static_cast<std::int32_t>(l.Height), 24, false);
    raster = MakeZeroed<std::uint32_t>(std::size_t{l.Width} * band);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  for (std::uint32_t y0 = 0; y0 < l.Height; y0 += band) {
    const std::uint32_t rows = std::min(band, l.Height - y0);
    image.row_offset = static_cast<int>(y0);
    image.col_offset = 0;
    if (!TIFFRGBAImageGet(&image, raster.get(), l.Width, rows) || file.PixelDataCut || file.PixelDataDamaged)
      Fail(kNotValid, file, "its picture data are damaged");
    bitmap.ReadyThrough(static_cast<std::int32_t>(y0 + rows - 1));
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::uint32_t* in = raster.get() + std::size_t{r} * l.Width;
      std::uint8_t* out = bitmap.MutableRow(static_cast<std::int32_t>(y0 + r));
      for (std::uint32_t x = 0; x < l.Width; ++x, out += 3) {
        out[0] = static_cast<std::uint8_t>(TIFFGetB(in[x]));
        out[1] = static_cast<std::uint8_t>(TIFFGetG(in[x]));
        out[2] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
      }
    }
    meter.Advance(y0 + rows);
  }
  return bitmap;
}

Bitmap ReadDirectly(TIFF* tif, const TiffReport& file, const Layout& l, ProgressMeter& meter, DeepSamples* deepOut) {
  const auto width = static_cast<std::int32_t>(l.Width), height = static_cast<std::int32_t>(l.Height);
  Bitmap bitmap;
  ZeroedArray<std::uint16_t> deep;
  const bool isDeep = l.Bits == 16;
  const std::size_t channels = l.Type == Kind::Rgb ? 3 : 1;
  try {
    bitmap = Bitmap::ForRowsInOrder(width, height, 24, false);
    if (isDeep) {
      if (std::size_t{l.Width} * l.Height > std::numeric_limits<std::size_t>::max() / 8) throw std::bad_alloc();
      // A large buffer takes memory only as blocks arrive.
      deep = MakeZeroed<std::uint16_t>(std::size_t{l.Width} * l.Height * channels);
    }
    bool ok;
    if (isDeep) {
      const DeepSampleGatherer gather(l, deep.get());
      ok = ForEachRowPiece(tif, file, l, meter,
                           [&](const std::uint8_t* in, std::uint32_t x0, std::uint32_t y, std::uint32_t n, int plane) {
                             gather.Convert(in, x0, y, n, plane);
                           });
    } else {
      const SmallSampleConverter convert(l, tif, bitmap);
      ok = ForEachRowPiece(tif, file, l, meter,
                           [&](const std::uint8_t* in, std::uint32_t x0, std::uint32_t y, std::uint32_t n, int plane) {
                             const auto row = static_cast<std::int32_t>(y);
                             bitmap.ReadyThrough(row);
                             convert.Convert(in, bitmap.MutableRow(row) + std::size_t{x0} * 3, n, plane);
                           });
    }
    if (!ok) Fail(kNotValid, file, "its picture data are damaged");
    if (!isDeep) return bitmap;
    const std::size_t count = std::size_t{l.Width} * l.Height * channels;
    const SampleStretch stretch = SampleStretch::Of({deep.get(), count});
    for (std::int32_t y = 0; y < height; ++y) {
      const std::uint16_t* in = deep.get() + static_cast<std::size_t>(y) * l.Width * channels;
      bitmap.ReadyThrough(y);
      std::uint8_t* out = bitmap.MutableRow(y);
      for (std::uint32_t x = 0; x < l.Width; ++x, out += 3) {
        if (channels == 3) {
          out[0] = stretch(in[2]);
          out[1] = stretch(in[1]);
          out[2] = stretch(in[0]);
          in += 3;
        } else {
          const std::uint8_t g = l.WhiteIsZero ? static_cast<std::uint8_t>(255 - stretch(*in)) : stretch(*in);
          out[0] = out[1] = out[2] = g;
          ++in;
        }
      }
    }
    if (deepOut != nullptr) {
      deepOut->StoredWidth = width;
      deepOut->StoredHeight = height;
      deepOut->Channels = static_cast<int>(channels);
      deepOut->StretchLow = stretch.Low();
      deepOut->StretchHigh = stretch.High();
      if (l.WhiteIsZero) {
        // Kept as shown, black at zero, so the display's points run the way
        // the picture looks.
        std::uint16_t* v = deep.get();
        for (std::size_t i = 0; i < count; ++i) v[i] = static_cast<std::uint16_t>(0xFFFF - v[i]);
        deepOut->StretchLow = static_cast<std::uint16_t>(0xFFFF - stretch.High());
        deepOut->StretchHigh = static_cast<std::uint16_t>(0xFFFF - stretch.Low());
      }
      deepOut->Samples = std::move(deep);
    }
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  return bitmap;
}

// The most bytes one stored byte can decode to under `compression`, or 0
// where no useful bound is known (JPEG's arithmetic coding, CCITT fax and the
// modern dictionary coders pack a flat picture beyond any fixed ratio). Each
// is the format's own limit with room to spare, so no valid file is refused:
// PackBits repeats one byte at most 128 times for 2, an LZW code of at least
// 9 bits stands for at most 4096 bytes, and Deflate's longest match (258
// bytes) costs at least 2 bits.
std::uint64_t LargestExpansion(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_LZW: return 4096;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1040;
    default: return 0;
  }
}

// The fewest bytes the first page's samples take once decoded: every sample
// of every pixel, except that YCbCr may subsample its two colour samples away.
std::uint64_t FewestDecodedBytes(const Layout& l, std::uint16_t storedPhotometric) {
  const std::uint64_t samples = storedPhotometric == PHOTOMETRIC_YCBCR ? 1 : l.Samples;
  return std::uint64_t{l.Width} * l.Height * samples * l.Bits / 8;
}

// The photometric tag as the first page's directory holds it. libtiff turns a
// palette picture whose colour map it could not read into a grey one without
// an error; this tells that apart.
std::optional<std::uint16_t> StoredPhotometric(TIFF* tif) {
  const thandle_t handle = TIFFClientdata(tif);
  const TIFFReadWriteProc read = TIFFGetReadProc(tif);
  const TIFFSeekProc seek = TIFFGetSeekProc(tif);
  const bool big = TIFFIsBigTIFF(tif) != 0;
  const bool littleEndian = (std::endian::native == std::endian::little) != (TIFFIsByteSwapped(tif) != 0);
  const auto number = [&](const std::uint8_t* p, int size) {
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v = v << 8 | p[littleEndian ? size - 1 - i : i];
    return v;
  };
  const toff_t directory = TIFFCurrentDirOffset(tif);
  std::uint8_t head[8];
  const int countSize = big ? 8 : 2, entrySize = big ? 20 : 12;
  if (seek(handle, directory, SEEK_SET) != directory || read(handle, head, countSize) != countSize) return std::nullopt;
  const std::uint64_t count = number(head, countSize);
  for (std::uint64_t i = 0; i < count && i < 4096; ++i) {
    std::uint8_t entry[20];
    if (read(handle, entry, entrySize) != entrySize) return std::nullopt;
    if (number(entry, 2) != TIFFTAG_PHOTOMETRIC) continue;
    const int size = number(entry + 2, 2) == TIFF_LONG ? 4 : 2;  // the value sits at the start of its field
    return static_cast<std::uint16_t>(number(entry + (big ? 12 : 8), size));
  }
  return std::nullopt;
}

// Classic ("II*\0", "MM\0*") or BigTIFF ("II+\0", "MM\0+").
bool HasTiffHeader(std::span<const std::uint8_t> b) {
  if (b.size() < 8) return false;
  if (b[0] == 'I' && b[1] == 'I') return (b[2] == 42 || b[2] == 43) && b[3] == 0;
  if (b[0] == 'M' && b[1] == 'M') return b[2] == 0 && (b[3] == 42 || b[3] == 43);
  return false;
}

// Decodes the first page of an opened file of `fileSize` bytes; `opened` is
// null when libtiff refused it.
Bitmap Decode(TIFF* opened, const TiffReport& file, std::uint64_t fileSize, ProgressSink* progress, DeepSamples* deep) {
  TiffHandle tif(opened);
  if (!tif) {
    if (file.OutOfMemory) throw Error(kOutOfMemory);
    Fail(kNotValid, file, "no readable first page");
  }
  const std::optional<std::uint16_t> storedPhotometric = StoredPhotometric(tif.get());
  Layout layout = ReadLayout(tif.get());
  if (storedPhotometric == PHOTOMETRIC_PALETTE && layout.Photometric != PHOTOMETRIC_PALETTE)
    throw Error(std::string(kNotValid) + ": its colour map cannot be read");
  if (file.TagDataCut) throw Error(std::string(kNotValid) + ": the file ends before the data of its tags");
  if (layout.Width == 0 || layout.Height == 0) Fail(kNotValid, file, "no picture");
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
  const std::uint64_t expansion = LargestExpansion(compression);
  if (layout.Width > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      layout.Height > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      std::uint64_t{layout.Width} * layout.Height / kPixelsPerByte > fileSize ||
      (expansion != 0 &&
       FewestDecodedBytes(layout, storedPhotometric.value_or(layout.Photometric)) / expansion > fileSize)) {
    throw Error(std::string(kNotValid) + ": its size does not fit its data");
  }
  if (layout.BlockWidth == 0 || layout.BlockHeight == 0) Fail(kNotValid, file, "no strips or tiles");
  // One block is held at a time, so it meets the same bound as the picture;
  // so do the samples of a pixel, which widen each block.
  if (std::uint64_t{layout.BlockWidth} * layout.BlockHeight / kPixelsPerByte > fileSize) {
    throw Error(std::string(kNotValid) + ": its tiles do not fit its data");
  }
  if (layout.Samples > kMaxSamples) throw Error(std::string(kNotSupported) + ": too many samples per pixel");
  const bool direct = DirectlyReadable(layout);
  // The store is reserved whole but takes memory as rows arrive, so it must
  // fit before it is made, with what the decode holds beside it.
  const std::uint64_t pixels = std::uint64_t{layout.Width} * layout.Height;
  const std::uint64_t beside = direct ? (layout.Bits == 16 ? pixels * (layout.Type == Kind::Rgb ? 3 : 1) * 2 : 0)
                                      : std::uint64_t{layout.Width} * layout.BlockHeight * 4;
  const std::uint64_t block =
      std::uint64_t{layout.BlockWidth} * layout.BlockHeight * layout.BlockSamples() * ((layout.Bits + 7u) / 8u);
  if (!MemoryCanHold(Bitmap::StoreSizeFor(layout.Width, layout.Height, 24) + beside + block)) throw Error(kOutOfMemory);
  ProgressMeter meter(progress, layout.Height);
  Bitmap stored =
      direct ? ReadDirectly(tif.get(), file, layout, meter, deep) : ReadThroughRgba(tif.get(), file, layout, meter);
  if (deep != nullptr) deep->Turn = static_cast<Orientation>(layout.Orientation);
  meter.Finish();
  try {
    return Oriented(std::move(stored), static_cast<Orientation>(layout.Orientation));
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
}

}  // namespace

Bitmap DecodeTiff(std::span<const std::uint8_t> bytes, ProgressSink* progress, DeepSamples* deep) {
  if (!HasTiffHeader(bytes)) throw Error(std::string(kNotValid) + ": no TIFF header");
  TiffMemoryFile file(bytes);
  return Decode(file.Open("rm"), file.Report(), bytes.size(), progress, deep);
}

Bitmap ReadTiffFile(const std::string& path, ProgressSink* progress, DeepSamples* deep) {
  TiffFileInput file(path);
  std::uint8_t header[8];
  if (!HasTiffHeader({header, file.ReadStart(header, sizeof header)})) {
    if (file.ReadFailed()) throw Error("Stream read error");
    throw Error(std::string(kNotValid) + ": no TIFF header");
  }
  try {
    return Decode(file.Open(), file.Report(), file.Size(), progress, deep);
  } catch (const Error&) {
    if (file.ReadFailed()) throw Error("Stream read error");
    throw;
  }
}

}  // namespace punctara
