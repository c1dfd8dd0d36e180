// Walks the marker segments of a JPEG stream and builds legal flat JPEGs of
// any size without encoding their pixels, for the hostile-input tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace punctara::hostile {

struct JpegSegment {
  std::uint8_t Code = 0;  // the byte after 0xFF
  std::size_t Start = 0;  // offset of the 0xFF
  std::size_t End = 0;    // offset just past the segment (past the marker for SOI and EOI)
};

// Every marker segment in stream order: SOI, the table and frame segments,
// each scan header (its entropy-coded data is stepped over), EOI.
inline std::vector<JpegSegment> JpegSegments(const std::vector<std::uint8_t>& b) {
  std::vector<JpegSegment> out;
  std::size_t i = 0;
  while (i + 1 < b.size()) {
    if (b[i] != 0xFF) {
      ++i;  // entropy-coded data
      continue;
    }
    const std::uint8_t code = b[i + 1];
    // Stuffed zero, fill byte and restart markers belong to the scan data.
    if (code == 0x00 || code == 0xFF || (code >= 0xD0 && code <= 0xD7)) {
      i += code == 0xFF ? 1 : 2;
      continue;
    }
    JpegSegment s{code, i, i + 2};
    if (code != 0xD8 && code != 0xD9 && i + 3 < b.size()) s.End = i + 2 + (std::size_t{b[i + 2]} << 8 | b[i + 3]);
    out.push_back(s);
    i = s.End;
  }
  return out;
}

// A baseline JPEG of the given size whose every pixel is grey 128, with
// libjpeg's quality-90 tables and 4:2:0 sampling. At that grey every block
// has a DC difference of 0 and no AC coefficients, so each 16 x 16 unit
// codes as the same 32 bits with the standard Huffman tables (four
// luminance blocks "00" + EOB "1010", two chrominance blocks "00" + EOB
// "00"): the file is its headers, that 4-byte unit once per 16 x 16 area,
// and the end marker. `headers` is the stream of a small flat-128 image made
// by libjpeg, whose frame size is replaced.
inline std::vector<std::uint8_t> FlatGreyJpeg(const std::vector<std::uint8_t>& headers, std::uint16_t width,
                                              std::uint16_t height) {
  std::vector<std::uint8_t> out;
  for (const JpegSegment& s : JpegSegments(headers)) {
    if (s.Code == 0xD9) break;
    out.insert(out.end(), headers.begin() + static_cast<std::ptrdiff_t>(s.Start),
               headers.begin() + static_cast<std::ptrdiff_t>(s.End));
    if (s.Code == 0xC0) {
      const std::size_t at = out.size() - (s.End - s.Start);
      out[at + 5] = static_cast<std::uint8_t>(height >> 8);
      out[at + 6] = static_cast<std::uint8_t>(height);
      out[at + 7] = static_cast<std::uint8_t>(width >> 8);
      out[at + 8] = static_cast<std::uint8_t>(width);
    }
  }
  const std::size_t units = (std::size_t{width} + 15) / 16 * ((std::size_t{height} + 15) / 16);
  const std::uint8_t unit[4] = {0x28, 0xA2, 0x8A, 0x00};
  out.reserve(out.size() + units * 4 + 2);
  for (std::size_t u = 0; u < units; ++u) out.insert(out.end(), unit, unit + 4);
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

}  // namespace punctara::hostile
