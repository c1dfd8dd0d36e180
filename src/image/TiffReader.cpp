// TIFF decoder for Open image: libtiff reading the file block by block as it
// needs it (or bytes held in memory), first page only, without mapping.
//
// Read directly, strip by strip or tile by tile: grey (1, 2, 4, 8 or 16 bits,
// black or white as zero), palette (1, 2, 4 or 8 bits), RGB (8 or 16 bits),
// each with any extra samples (alpha), which are dropped, its samples
// interleaved or in separate planes; samples stored as
// unsigned or signed whole numbers; any compression libtiff decodes (none,
// LZW, Deflate, PackBits, JPEG; JPEG's YCbCr comes back as RGB). 8-bit and
// smaller samples are converted into the bitmap's rows as each block is
// decoded. 16-bit samples are gathered first, since the display stretch needs
// the whole picture's range: one range over all colour samples, so colours
// keep their balance.
//
// Any other layout libtiff can show (CMYK, CIE Lab, YCbCr without JPEG,
// old-style JPEG) goes through libtiff's RGBA reader at 8 bits.
// What neither handles (floating-point samples, for one) is not supported.
//
// The picture is decoded in stored order and then turned as the orientation
// tag says.
//
// Choices:
// - A picture, and each of its tiles, may hold at most kPixelsPerByte pixels
//   per byte of the file, checked with the header before anything large is
//   allocated; a pixel may have at most kMaxSamples samples.
// - A block libtiff cannot decode fails the whole picture; a block that
//   decodes short leaves the rest of its rows black.
// - A colour map whose entries all lie below 256 was written with 8-bit
//   values (some old writers do), and is read as such.
#include "image/TiffReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "common/Error.h"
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

[[noreturn]] void Fail(const char* what, const TiffReport& file, const char* fallback) {
  const std::string& detail = file.FirstError.empty() ? std::string(fallback) : file.FirstError;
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
  if (l.Format == SAMPLEFORMAT_INT && l.Bits != 16) return false;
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
    if (l.Type == Kind::Rgb) return;
    const unsigned levels = 1u << l.Bits;
    if (l.Type == Kind::Grey) {
      for (unsigned v = 0; v < levels; ++v) {
        auto g = static_cast<std::uint8_t>(v * 255 / (levels - 1));
        if (l.WhiteIsZero) g = static_cast<std::uint8_t>(255 - g);
        colours_[v][0] = colours_[v][1] = colours_[v][2] = g;
      }
      return;
    }
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return;  // all black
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
    if (layout_.Separate && layout_.Type == Kind::Rgb) {
      out += 2 - plane;
      for (std::uint32_t x = 0; x < count; ++x, out += 3) *out = in[x];
    } else if (layout_.Type == Kind::Rgb && step == 3) {
      CopySwappingRedBlue(in, out, count);
    } else if (layout_.Type == Kind::Rgb) {
      for (std::uint32_t x = 0; x < count; ++x, in += step, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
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
  std::uint8_t colours_[256][3] = {};
};

// Gathers 16-bit colour samples (one for grey, three for RGB) in stored order.
class DeepSampleGatherer {
 public:
  DeepSampleGatherer(const Layout& l, std::vector<std::uint16_t>& samples)
      : layout_(l), channels_(l.Type == Kind::Rgb ? 3 : 1), samples_(samples) {}

  void Convert(const std::uint8_t* in, std::size_t x0, std::size_t y, std::uint32_t count, int plane) const {
    std::uint16_t* out = samples_.data() + (y * layout_.Width + x0) * channels_;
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
  std::vector<std::uint16_t>& samples_;
};

// Decodes every strip or tile of the first page's colour planes and hands
// each stored row piece to `convert(in, x0, y, count, plane)`. Returns false
// when libtiff failed. Progress counts the rows of the last plane.
template <typename Convert>
bool ForEachRowPiece(TIFF* tif, const Layout& l, std::vector<std::uint8_t>& block, ProgressMeter& meter,
                     Convert convert) {
  const tmsize_t blockSize = l.Tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
  const tmsize_t rowBytes = l.Tiled ? TIFFTileRowSize(tif) : TIFFScanlineSize(tif);
  if (blockSize <= 0 || rowBytes <= 0) return false;
  block.resize(static_cast<std::size_t>(blockSize));
  for (int plane = 0; plane < l.Planes; ++plane) {
    const auto sample = static_cast<std::uint16_t>(plane);
    for (std::uint32_t y0 = 0; y0 < l.Height; y0 += l.BlockHeight) {
      const std::uint32_t rows = std::min(l.BlockHeight, l.Height - y0);
      for (std::uint32_t x0 = 0; x0 < l.Width; x0 += l.BlockWidth) {
        const std::uint32_t columns = std::min(l.BlockWidth, l.Width - x0);
        const tmsize_t got =
            l.Tiled ? TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x0, y0, 0, sample), block.data(), blockSize)
                    : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, sample), block.data(), blockSize);
        if (got < 0) return false;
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

// Reads the layouts the direct path does not, through libtiff's RGBA reader.
Bitmap ReadThroughRgba(TIFF* tif, const TiffReport& file, const Layout& l, ProgressMeter& meter) {
  char reason[1024] = {};
  if (!TIFFRGBAImageOK(tif, reason))
    throw Error(std::string(kNotSupported) + (reason[0] ? std::string(": ") + reason : ""));
  TIFFRGBAImage image{};
  if (!TIFFRGBAImageBegin(&image, tif, 0, reason)) throw Error(std::string(kNotSupported) + ": " + reason);
  // Stored order: the turn is done afterwards, as for the direct path.
  image.req_orientation = image.orientation;
  Bitmap bitmap;
  std::vector<std::uint32_t> raster;
  try {
    bitmap = Bitmap::ForOverwrite(static_cast<std::int32_t>(l.Width), static_cast<std::int32_t>(l.Height), 24);
    raster.resize(std::size_t{l.Width} * l.Height);
  } catch (const std::bad_alloc&) {
    TIFFRGBAImageEnd(&image);
    throw Error(kOutOfMemory);
  }
  const int ok = TIFFRGBAImageGet(&image, raster.data(), l.Width, l.Height);
  TIFFRGBAImageEnd(&image);
  if (!ok) Fail(kNotValid, file, "");
  for (std::uint32_t y = 0; y < l.Height; ++y) {
    const std::uint32_t* in = raster.data() + std::size_t{y} * l.Width;
    std::uint8_t* out = bitmap.MutableRow(static_cast<std::int32_t>(y));
    for (std::uint32_t x = 0; x < l.Width; ++x, out += 3) {
      out[0] = static_cast<std::uint8_t>(TIFFGetB(in[x]));
      out[1] = static_cast<std::uint8_t>(TIFFGetG(in[x]));
      out[2] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
    }
  }
  meter.Advance(l.Height);
  return bitmap;
}

Bitmap ReadDirectly(TIFF* tif, const TiffReport& file, const Layout& l, ProgressMeter& meter) {
  const auto width = static_cast<std::int32_t>(l.Width), height = static_cast<std::int32_t>(l.Height);
  Bitmap bitmap;
  std::vector<std::uint8_t> block;
  std::vector<std::uint16_t> deep;
  const bool isDeep = l.Bits == 16;
  const std::size_t channels = l.Type == Kind::Rgb ? 3 : 1;
  try {
    bitmap = Bitmap::ForOverwrite(width, height, 24);
    if (isDeep) {
      if (std::size_t{l.Width} * l.Height > std::numeric_limits<std::size_t>::max() / 8) throw std::bad_alloc();
      deep.resize(std::size_t{l.Width} * l.Height * channels);
    }
    bool ok;
    if (isDeep) {
      const DeepSampleGatherer gather(l, deep);
      ok = ForEachRowPiece(tif, l, block, meter,
                           [&](const std::uint8_t* in, std::uint32_t x0, std::uint32_t y, std::uint32_t n, int plane) {
                             gather.Convert(in, x0, y, n, plane);
                           });
    } else {
      const SmallSampleConverter convert(l, tif, bitmap);
      ok = ForEachRowPiece(tif, l, block, meter,
                           [&](const std::uint8_t* in, std::uint32_t x0, std::uint32_t y, std::uint32_t n, int plane) {
                             convert.Convert(in, bitmap.MutableRow(static_cast<std::int32_t>(y)) + std::size_t{x0} * 3,
                                             n, plane);
                           });
    }
    if (!ok) Fail(kNotValid, file, "damaged data");
    if (!isDeep) return bitmap;
    const SampleStretch stretch = SampleStretch::Of(deep);
    for (std::int32_t y = 0; y < height; ++y) {
      const std::uint16_t* in = deep.data() + static_cast<std::size_t>(y) * l.Width * channels;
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
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  return bitmap;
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
Bitmap Decode(TIFF* opened, const TiffReport& file, std::uint64_t fileSize, ProgressSink* progress) {
  TiffHandle tif(opened);
  if (!tif) {
    if (file.OutOfMemory) throw Error(kOutOfMemory);
    Fail(kNotValid, file, "no readable first page");
  }
  Layout layout = ReadLayout(tif.get());
  if (layout.Width == 0 || layout.Height == 0) Fail(kNotValid, file, "no picture");
  if (layout.Width > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      layout.Height > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      std::uint64_t{layout.Width} * layout.Height / kPixelsPerByte > fileSize) {
    throw Error(std::string(kNotValid) + ": its size does not fit its data");
  }
  if (layout.BlockWidth == 0 || layout.BlockHeight == 0) Fail(kNotValid, file, "no strips or tiles");
  // One block is held at a time, so it meets the same bound as the picture;
  // so do the samples of a pixel, which widen each block.
  if (std::uint64_t{layout.BlockWidth} * layout.BlockHeight / kPixelsPerByte > fileSize) {
    throw Error(std::string(kNotValid) + ": its tiles do not fit its data");
  }
  if (layout.Samples > kMaxSamples) throw Error(std::string(kNotSupported) + ": too many samples per pixel");
  ProgressMeter meter(progress, layout.Height);
  Bitmap stored = DirectlyReadable(layout) ? ReadDirectly(tif.get(), file, layout, meter)
                                           : ReadThroughRgba(tif.get(), file, layout, meter);
  meter.Finish();
  try {
    return Oriented(std::move(stored), static_cast<Orientation>(layout.Orientation));
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
}

}  // namespace

Bitmap DecodeTiff(std::span<const std::uint8_t> bytes, ProgressSink* progress) {
  if (!HasTiffHeader(bytes)) throw Error(std::string(kNotValid) + ": no TIFF header");
  TiffMemoryFile file(bytes);
  return Decode(file.Open("rm"), file.Report(), bytes.size(), progress);
}

Bitmap ReadTiffFile(const std::string& path, ProgressSink* progress) {
  TiffFileInput file(path);
  std::uint8_t header[8];
  if (!HasTiffHeader({header, file.ReadStart(header, sizeof header)})) {
    if (file.ReadFailed()) throw Error("Stream read error");
    throw Error(std::string(kNotValid) + ": no TIFF header");
  }
  try {
    return Decode(file.Open(), file.Report(), file.Size(), progress);
  } catch (const Error&) {
    if (file.ReadFailed()) throw Error("Stream read error");
    throw;
  }
}

}  // namespace punctara
