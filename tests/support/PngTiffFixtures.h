// Small PNG and TIFF files built in memory through libpng and libtiff from
// samples the test chooses, so a test knows every value the reader must give.
#pragma once

#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace punctara::test {

// Packs samples of `bits` bits (1, 2, 4, 8 or 16) into file bytes: most
// significant bits first, 16-bit values in the given byte order.
inline Bytes PackSamples(const std::vector<std::uint16_t>& samples, std::size_t first, std::size_t count, int bits,
                         bool bigEndian) {
  Bytes out;
  if (bits >= 8) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint16_t v = samples[first + i];
      if (bits == 8) {
        out.push_back(static_cast<std::uint8_t>(v));
      } else if (bigEndian) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
      } else {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
      }
    }
    return out;
  }
  out.assign((count * static_cast<std::size_t>(bits) + 7) / 8, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t bit = i * static_cast<std::size_t>(bits);
    out[bit / 8] |= static_cast<std::uint8_t>(samples[first + i] << (8 - bits - static_cast<int>(bit % 8)));
  }
  return out;
}

struct PngPicture {
  std::uint32_t Width = 0, Height = 0;
  int ColourType = PNG_COLOR_TYPE_RGB;
  int Depth = 8;
  bool Interlaced = false;
  std::vector<std::uint16_t> Samples{};  // row by row, channel by channel
  std::vector<png_color> Palette{};
  std::vector<png_byte> Transparency{};  // a tRNS chunk for palette files
};

inline int PngChannels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;
  }
}

inline Bytes EncodePng(const PngPicture& p) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Bytes file;
  std::vector<Bytes> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng refused the test picture");
  }
  png_set_write_fn(
      png, &file,
      [](png_structp s, png_bytep d, std::size_t n) {
        static_cast<Bytes*>(png_get_io_ptr(s))->insert(static_cast<Bytes*>(png_get_io_ptr(s))->end(), d, d + n);
      },
      nullptr);
  png_set_IHDR(png, info, p.Width, p.Height, p.Depth, p.ColourType,
               p.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!p.Palette.empty()) png_set_PLTE(png, info, p.Palette.data(), static_cast<int>(p.Palette.size()));
  if (!p.Transparency.empty()) {
    png_set_tRNS(png, info, p.Transparency.data(), static_cast<int>(p.Transparency.size()), nullptr);
  }
  png_write_info(png, info);
  const std::size_t perRow = std::size_t{p.Width} * static_cast<std::size_t>(PngChannels(p.ColourType));
  std::vector<png_bytep> pointers{};
  for (std::uint32_t y = 0; y < p.Height; ++y)
    rows.push_back(PackSamples(p.Samples, y * perRow, perRow, p.Depth, true));
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

struct TiffPage {
  std::uint32_t Width = 0, Height = 0;
  std::uint16_t Bits = 8, SamplesPerPixel = 3, Photometric = PHOTOMETRIC_RGB, Compression = COMPRESSION_NONE;
  std::uint16_t Planar = PLANARCONFIG_CONTIG, Orientation = ORIENTATION_TOPLEFT, Format = SAMPLEFORMAT_UINT;
  std::uint16_t ExtraSamples = 0;  // the last samples of a pixel are alpha
  std::uint32_t TileSize = 0;      // 0: strips
  std::uint32_t RowsPerStrip = 1;
  bool BigEndian = false;
  bool JpegFromRgb = false;                // JPEG compression of RGB rows as YCbCr
  std::uint16_t YCbCrSubsampling = 0;      // for YCbCr pages stored as such: 1 keeps every sample
  std::vector<std::uint16_t> Samples{};    // row by row, sample by sample
  std::vector<std::uint16_t> ColourMap{};  // red, green, blue lists for palettes
};

// Writes the pages as one TIFF file through libtiff and returns its bytes.
inline Bytes EncodeTiff(const std::vector<TiffPage>& pages) {
  ScratchFolder folder;
  const std::string path = folder / "t.tif";
  TIFF* tif = TIFFOpen(path.c_str(), pages.front().BigEndian ? "wb" : "wl");
  if (!tif) throw std::runtime_error("libtiff cannot create the test file");
  for (const TiffPage& p : pages) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.Width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.Height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.Bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.SamplesPerPixel);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.JpegFromRgb ? PHOTOMETRIC_YCBCR : p.Photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.Planar);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, p.Orientation);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, p.Format);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.Compression);
    if (p.JpegFromRgb) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    if (p.YCbCrSubsampling != 0) TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, p.YCbCrSubsampling, p.YCbCrSubsampling);
    if (p.ExtraSamples != 0) {
      std::vector<std::uint16_t> kinds(p.ExtraSamples, EXTRASAMPLE_UNASSALPHA);
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, p.ExtraSamples, kinds.data());
    }
    if (!p.ColourMap.empty()) {
      const std::size_t n = p.ColourMap.size() / 3;
      TIFFSetField(tif, TIFFTAG_COLORMAP, p.ColourMap.data(), p.ColourMap.data() + n, p.ColourMap.data() + 2 * n);
    }
    if (pages.size() > 1) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    const bool separate = p.Planar == PLANARCONFIG_SEPARATE;
    const std::size_t perPixel = p.SamplesPerPixel;
    // The samples of one plane (or all, interleaved) of pixels [x0, x0 + n) of row y.
    const auto piece = [&](std::uint32_t y, std::uint32_t x0, std::uint32_t n, int plane) {
      std::vector<std::uint16_t> s;
      for (std::uint32_t x = x0; x < x0 + n; ++x) {
        for (std::size_t c = 0; c < perPixel; ++c) {
          if (separate && static_cast<int>(c) != plane) continue;
          s.push_back(x < p.Width && y < p.Height ? p.Samples[(std::size_t{y} * p.Width + x) * perPixel + c] : 0);
        }
      }
      return PackSamples(s, 0, s.size(), p.Bits, std::endian::native == std::endian::big);  // libtiff swaps
    };
    const int planes = separate ? static_cast<int>(perPixel) : 1;
    if (p.TileSize == 0) {
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.RowsPerStrip);
      for (int plane = 0; plane < planes; ++plane) {
        for (std::uint32_t y = 0; y < p.Height; ++y) {
          Bytes row = piece(y, 0, p.Width, plane);
          // A layout that lies (more samples per pixel than the fixture packs)
          // makes libtiff copy a whole scanline: give it one.
          const tmsize_t scanline = TIFFScanlineSize(tif);
          if (scanline > 0 && row.size() < static_cast<std::size_t>(scanline))
            row.resize(static_cast<std::size_t>(scanline), 0);
          if (TIFFWriteScanline(tif, row.data(), y, static_cast<std::uint16_t>(plane)) < 0)
            throw std::runtime_error("scanline");
        }
      }
    } else {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.TileSize);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, p.TileSize);
      for (std::uint32_t ty = 0; ty < p.Height; ty += p.TileSize) {
        for (std::uint32_t tx = 0; tx < p.Width; tx += p.TileSize) {
          Bytes tile;
          for (std::uint32_t y = ty; y < ty + p.TileSize; ++y) {
            const Bytes row = piece(y, tx, p.TileSize, 0);
            tile.insert(tile.end(), row.begin(), row.end());
          }
          if (TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) < 0) throw std::runtime_error("tile");
        }
      }
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return ReadBytes(path);
}

// The CRC-32 of PNG chunks (polynomial 0xEDB88320, bitwise).
inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

// Replaces a PNG chunk's data at `offset` within it, and fixes its CRC.
inline Bytes WithChunkField(Bytes png, const char* type, std::size_t offset,
                            std::initializer_list<std::uint8_t> value) {
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = std::size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], type, 4) == 0) {
      std::size_t i = at + 8 + offset;
      for (std::uint8_t v : value) png[i++] = v;
      const std::uint32_t crc = Crc32(&png[at + 4], length + 4);
      for (int b = 0; b < 4; ++b)
        png[at + 8 + length + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(crc >> (24 - 8 * b));
      return png;
    }
    at += 12 + length;
  }
  throw std::runtime_error(std::string("no chunk ") + type);
}

// Sets the value of a tag of the first page of a little-endian TIFF.
inline Bytes WithTiffTag(Bytes tiff, std::uint16_t tag, std::uint32_t value) {
  const auto get = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t{tiff[at + static_cast<std::size_t>(i)]} << (8 * i);
    return v;
  };
  const std::size_t ifd = get(4, 4);
  for (std::uint32_t i = 0; i < get(ifd, 2); ++i) {
    const std::size_t entry = ifd + 2 + std::size_t{12} * i;
    if (get(entry, 2) != tag) continue;
    const int size = get(entry + 2, 2) == 3 ? 2 : 4;
    for (int b = 0; b < size; ++b)
      tiff[entry + 8 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
    return tiff;
  }
  throw std::runtime_error("no tag " + std::to_string(tag));
}

}  // namespace punctara::test
