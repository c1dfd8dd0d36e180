// Hostile PNG and TIFF files through Open image: real files cut at every
// byte, every byte of them damaged in turn, declared sizes far beyond the
// data, and layouts neither reader shows. Each ends in a picture of the
// declared size or in the reader's own message, with the picture untouched.
#include <cstring>

#include <gtest/gtest.h>

#include "HostileHelpers.h"
#include "image/ImageFiles.h"
#include "support/PngTiffFixtures.h"

namespace punctara::hostile {
namespace {

// Builds small PNG and TIFF files in memory, cuts or alters them, and opens the results through
// OpenAndCheck, which holds the rules common to all the tests. A test adds its own expectation
// only where the message can be foretold. The intact files come from fixed formulas, so a byte
// position that fails once can be tried again with the same data. The tests share no state: each
// has its own scratch folder, in which the same file name is overwritten for one variant after
// another.
constexpr std::uint32_t kWidth = 19, kHeight = 13;
// TIFF files put their tags after the data; a smaller picture keeps the
// byte-by-byte runs short.
constexpr std::uint32_t kTiffWidth = 9, kTiffHeight = 5;

// Opens `bytes` under `name` over an opened picture and over a picture never
// opened. A success gives the declared size at 24 bits; a failure gives a
// message that starts with `prefix` (or "Out of memory") and leaves both
// pictures as they were. Returns the message, or "no error".
std::string OpenAndCheck(const ScratchFolder& folder, const std::string& name, const Bytes& bytes,
                         const std::string& prefix) {
  const std::string path = folder / name;
  WriteBytes(path, bytes);
  Picture opened = OpenedPicture();
  // Taken before the open, as it is the only record that the picture can be compared with after a
  // refusal.
  const PictureState before = StateOf(opened);
  Picture fresh;
  const std::string message = MessageOf([&] { OpenImageInto(opened, path); });
  // The second open must end alike: the outcome may depend on the file, not on what the picture
  // held before.
  EXPECT_EQ(MessageOf([&] { OpenImageInto(fresh, path); }), message);
  if (message == "no error") {
    EXPECT_EQ(opened.Peek().BitsPerPixel(), 24);
    EXPECT_GT(opened.Peek().Width(), 0);
    EXPECT_EQ(StateOf(fresh), StateOf(opened));
  } else {
    EXPECT_TRUE(message.starts_with(prefix) || message == "Out of memory") << message;
    EXPECT_EQ(StateOf(opened), before);
    EXPECT_TRUE(fresh.IsEmpty());
  }
  return message;
}

// Neither 19 nor 13 is a multiple of 8, so an interlaced file gets incomplete 8 x 8 blocks at its
// right and bottom edges. Samples are stored one per entry whatever the depth, for example 19 * 13
// * 3 = 741 for RGB.
Bytes SmallPng(int colourType, int depth, bool interlaced) {
  test::PngPicture p{
      .Width = kWidth, .Height = kHeight, .ColourType = colourType, .Depth = depth, .Interlaced = interlaced};
  const int channels = test::PngChannels(colourType);
  const unsigned top = depth == 16 ? 65535 : (1u << depth) - 1;
  for (std::uint32_t i = 0; i < kWidth * kHeight * static_cast<unsigned>(channels); ++i) {
    // The product wraps at 32 bits, which is well defined for unsigned values, and the remainder
    // keeps the sample within the depth. At depth 8 the first samples are 0, 177 and 98; at depth
    // 4 they simply count 0 to 15 and start again.
    p.Samples.push_back(static_cast<std::uint16_t>(i * 2654435761u % (top + 1)));
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    // One entry for each value a sample can take, 16 at depth 4 and 256 at depth 8, so no pixel
    // points outside the palette.
    for (unsigned k = 0; k <= top; ++k)
      p.Palette.push_back({static_cast<png_byte>(k), 7, static_cast<png_byte>(255 - k)});
  }
  return test::EncodePng(p);
}

// A tile of 0 is passed for strips; 16 gives square tiles, larger than the 9 x 5 picture, so a
// single padded tile holds it. With 2 rows to a strip, the 5 rows make three strips, the last of
// one row.
Bytes SmallTiff(std::uint16_t compression, std::uint32_t tile, std::uint16_t bits) {
  test::TiffPage p{.Width = kTiffWidth,
                   .Height = kTiffHeight,
                   .Bits = bits,
                   .Compression = compression,
                   .TileSize = tile,
                   .RowsPerStrip = 2};
  for (std::uint32_t i = 0; i < kTiffWidth * kTiffHeight * 3; ++i) {
    p.Samples.push_back(static_cast<std::uint16_t>(i * 2654435761u % (bits == 16 ? 65536 : 256)));
  }
  return test::EncodeTiff({p});
}

// A small picture of another colour space, uncompressed in strips of 2 rows:
// CMYK, YCbCr and CIE Lab go through libtiff's colour conversion; a palette
// carries a colour map of 256 entries.
Bytes SmallTiffIn(std::uint16_t photometric) {
  // This count must agree with the photometric value, as it also sets how many samples the loop
  // below supplies: 180 for CMYK, 45 for a palette, 135 for the others.
  const std::uint16_t samples = photometric == PHOTOMETRIC_SEPARATED ? 4 : photometric == PHOTOMETRIC_PALETTE ? 1 : 3;
  test::TiffPage p{.Width = kTiffWidth,
                   .Height = kTiffHeight,
                   .SamplesPerPixel = samples,
                   .Photometric = photometric,
                   .RowsPerStrip = 2,
                   .YCbCrSubsampling = static_cast<std::uint16_t>(photometric == PHOTOMETRIC_YCBCR ? 1 : 0)};
  for (std::uint32_t i = 0; i < kTiffWidth * kTiffHeight * samples; ++i)
    p.Samples.push_back(static_cast<std::uint16_t>(i * 2654435761u % 256));
  if (photometric == PHOTOMETRIC_PALETTE) {
    // A TIFF colour map holds all reds, then all greens, then all blues, 256 of each, in 16 bits.
    // The values climb by 331 and wrap for the first time at k = 198, where 65538 becomes 2.
    for (unsigned k = 0; k < 3 * 256; ++k) p.ColourMap.push_back(static_cast<std::uint16_t>(k * 331 % 65536));
  }
  return test::EncodeTiff({p});
}

using test::WithChunkField;
using test::WithTiffTag;

TEST(PngTiffHostileTest, PngCutAtEveryByte) {
  ScratchFolder folder;
  for (const auto& [name, file] : {std::pair{"RGB", SmallPng(PNG_COLOR_TYPE_RGB, 8, false)},
                                   {"interlaced palette", SmallPng(PNG_COLOR_TYPE_PALETTE, 4, true)},
                                   {"grey 16", SmallPng(PNG_COLOR_TYPE_GRAY, 16, false)}}) {
    // The last 12 bytes are the end chunk, which is not needed.
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(cut) + " bytes");
      const std::string message = OpenAndCheck(
          folder, "x.png", Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)), "PNG image is ");
      // Below 8 bytes the signature itself is incomplete, and only the prefix checked by
      // OpenAndCheck is required. Even an empty file must get a PNG message, so the reader has to
      // be picked by the name, not the content.
      if (cut >= 8 && cut < file.size() - 12) {
        EXPECT_EQ(message, "PNG image is cut short");
      }
      // From here on the pixel data are whole and only the end chunk is missing or partial, so the
      // picture must open.
      if (cut >= file.size() - 12) {
        EXPECT_EQ(message, "no error");
      }
    }
  }
}

TEST(PngTiffHostileTest, PngWithEachByteDamaged) {
  ScratchFolder folder;
  const Bytes file = SmallPng(PNG_COLOR_TYPE_RGB_ALPHA, 8, true);
  for (std::size_t at = 0; at < file.size(); ++at) {
    SCOPED_TRACE(at);
    Bytes damaged = file;
    // The mask is not zero, so the byte always changes; the first signature byte 0x89 becomes
    // 0xD3. The message is not compared here, since OpenAndCheck accepts either a full success or
    // a proper refusal.
    damaged[at] ^= 0x5A;
    OpenAndCheck(folder, "x.png", damaged, "PNG image is ");
  }
}

TEST(PngTiffHostileTest, PngHeadersThatLieOrBreakTheFormat) {
  ScratchFolder folder;
  const Bytes rgb = SmallPng(PNG_COLOR_TYPE_RGB, 8, false);
  const Bytes palette = SmallPng(PNG_COLOR_TYPE_PALETTE, 8, false);
  // WithChunkField takes an offset into the chunk's data: in IHDR the width is at 0, the height at
  // 4, the depth at 8 and the colour type at 9, numbers with the high byte first. So 0, 1, 0x86,
  // 0xA0 is 100000, and 0, 0, 1, 0 at offset 4 declares 256 rows where the data hold 13.
  const struct {
    const char* name;
    Bytes bytes;
    std::string message;
  } cases[] = {
      {"100000 x 100000 from a few bytes", WithChunkField(rgb, "IHDR", 0, {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0}),
       "PNG image is not valid: its size does not fit its data"},
      {"width 0", WithChunkField(rgb, "IHDR", 0, {0, 0, 0, 0}), "PNG image is not valid: Invalid IHDR data"},
      {"width past 2^31", WithChunkField(rgb, "IHDR", 0, {0x80, 0, 0, 0}),
       "PNG image is not valid: PNG unsigned integer out of range"},
      {"depth 3", WithChunkField(rgb, "IHDR", 8, {3}), "PNG image is not valid: Invalid IHDR data"},
      {"colour type 5", WithChunkField(rgb, "IHDR", 9, {5}), "PNG image is not valid: Invalid IHDR data"},
      {"more rows than the data holds", WithChunkField(rgb, "IHDR", 4, {0, 0, 1, 0}),
       "PNG image is not valid: Not enough image data"},
      {"a chunk declaring 1.8 GB in a 42-byte file",
       [&] {
         // The kept 33 bytes are 8 of signature and 25 of IHDR chunk; 9 more make 42. The declared
         // length 0x6F002635 is below 2^31 and so allowed by the format, which leaves the missing
         // data as the reason for the refusal.
         Bytes b = rgb;
         b.resize(33);  // signature and header
         for (int v : {0x6F, 0x00, 0x26, 0x35, 0x73, 0x50, 0x4C, 0x54, 1})
           b.push_back(static_cast<std::uint8_t>(v));  // "sPLT"
         return b;
       }(),
       "PNG image is cut short"},
      {"damaged header checksum",
       [&] {
         Bytes b = rgb;
         // Byte 29 is the first of the header's checksum: 8 of signature, 4 of length, 4 of type
         // and 13 of data come before it.
         b[29] ^= 1;
         return b;
       }(),
       "PNG image is not valid: IHDR: CRC error"},
      {"palette without its colour list",
       [&] {
         Bytes b = palette;
         // A lower-case first letter marks a chunk as optional in PNG, so the colour list is no
         // longer presented as one. The bound keeps the four-byte comparison inside the file.
         for (std::size_t i = 8; i + 4 < b.size(); ++i)
           if (std::memcmp(&b[i], "PLTE", 4) == 0) std::memcpy(&b[i], "xLTE", 4);
         return b;
       }(),
       "PNG image is not valid: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = OpenAndCheck(folder, "x.PNG", c.bytes, "PNG image is ");
    // This is stricter than OpenAndCheck, as "Out of memory" does not pass here. An expected text
    // that ends in a colon and a space leaves the detail open.
    EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
}

TEST(PngTiffHostileTest, TiffCutAtEveryByte) {
  // Whatever path a layout takes, a cut file is refused: none shows other
  // rows, or grey, in place of what is missing.
  ScratchFolder folder;
  for (const auto& [name, file] : {std::pair{"LZW strips", SmallTiff(COMPRESSION_LZW, 0, 8)},
                                   {"Deflate tiles", SmallTiff(COMPRESSION_ADOBE_DEFLATE, 16, 8)},
                                   {"16-bit PackBits", SmallTiff(COMPRESSION_PACKBITS, 0, 16)},
                                   {"CMYK", SmallTiffIn(PHOTOMETRIC_SEPARATED)},
                                   {"YCbCr", SmallTiffIn(PHOTOMETRIC_YCBCR)},
                                   {"CIE Lab", SmallTiffIn(PHOTOMETRIC_CIELAB)},
                                   {"palette", SmallTiffIn(PHOTOMETRIC_PALETTE)}}) {
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(cut) + " bytes");
      const std::string message = OpenAndCheck(
          folder, "x.tif", Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)), "TIFF image is ");
      // A TIFF header takes 8 bytes: byte order, version and the offset of the first directory.
      // With the tags at the end, even a cut of the last byte must be refused, unlike a PNG that
      // loses its end chunk.
      if (cut < 8) {
        EXPECT_EQ(message, "TIFF image is not valid: no TIFF header");
      } else {
        EXPECT_TRUE(message.starts_with("TIFF image is not valid: ")) << message;
      }
    }
    // The uncut file must open, which shows that the refusals above come from the cut and not from
    // the layout.
    EXPECT_EQ(OpenAndCheck(folder, "x.tif", file, "TIFF image is "), "no error") << name;
  }
}

TEST(PngTiffHostileTest, TiffWithEachByteDamaged) {
  ScratchFolder folder;
  for (const auto& [name, file] : {std::pair{"LZW strips", SmallTiff(COMPRESSION_LZW, 0, 8)},
                                   {"16-bit tiles", SmallTiff(COMPRESSION_NONE, 16, 16)}}) {
    for (std::size_t at = 0; at < file.size(); ++at) {
      SCOPED_TRACE(std::string(name) + ", byte " + std::to_string(at));
      Bytes damaged = file;
      damaged[at] ^= 0x5A;
      // TIFF keeps no checksum over its pixels, so a damaged sample in the uncompressed file may
      // just open as another colour. Hence no particular outcome is demanded.
      OpenAndCheck(folder, "x.tiff", damaged, "TIFF image is ");
    }
  }
}

TEST(PngTiffHostileTest, TiffLayoutsThatLieOrCannotBeShown) {
  ScratchFolder folder;
  const auto page = [](test::TiffPage p) {
    // Fills in the samples that the page's own fields call for, so the cases below state only the
    // layout. The size_t comes first so that the whole product is computed in that type.
    p.Samples.assign(std::size_t{p.Width} * p.Height * p.SamplesPerPixel, 1);
    return test::EncodeTiff({p});
  };
  // Strip offsets past the end of the file: the strip data are cut away.
  Bytes cutData = page({.Width = 64, .Height = 64, .SamplesPerPixel = 3, .RowsPerStrip = 64});
  cutData.resize(200);
  // The tile case leaves the picture at 9 x 5, so a check of the picture's size alone would let it
  // through, though one tile of three 8-bit samples would need about 3.2 GB. In the bare headers
  // "II" means low byte first: 0, 42 then reads as 10752 instead of 42, and 0xF0, 0xFF, 0, 0 puts
  // the directory at 65520 in a file of 8 bytes.
  const struct {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"100000 x 100000 in a few hundred bytes",
       WithTiffTag(WithTiffTag(SmallTiff(COMPRESSION_ADOBE_DEFLATE, 0, 8), TIFFTAG_IMAGEWIDTH, 100000),
                   TIFFTAG_IMAGELENGTH, 100000),
       "TIFF image is not valid: its size does not fit its data"},
      {"one tile of 32768 x 32768 for a small picture",
       WithTiffTag(WithTiffTag(SmallTiff(COMPRESSION_NONE, 16, 8), TIFFTAG_TILEWIDTH, 32768), TIFFTAG_TILELENGTH,
                   32768),
       "TIFF image is not valid: its tiles do not fit its data"},
      {"floating-point samples",
       page({.Width = 4,
             .Height = 4,
             .Bits = 32,
             .SamplesPerPixel = 1,
             .Photometric = PHOTOMETRIC_MINISBLACK,
             .Format = SAMPLEFORMAT_IEEEFP}),
       "TIFF image is not supported: "},
      {"strip data cut away", cutData, "TIFF image is not valid: "},
      {"no TIFF header", Bytes{'I', 'I', 0, 42, 8, 0, 0, 0}, "TIFF image is not valid: no TIFF header"},
      {"header pointing past the end", Bytes{'I', 'I', 42, 0, 0xF0, 0xFF, 0, 0}, "TIFF image is not valid: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = OpenAndCheck(folder, "x.Tif", c.bytes, "TIFF image is ");
    EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
}

}  // namespace
}  // namespace punctara::hostile
