// Makes small JPEG files with libjpeg for the codec tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace punctara::test {

using JpegBytes = std::vector<std::uint8_t>;

// The sample values of pixel (x, y): `components` bytes in the input colour
// space (RGB, grey or CMYK).
using SampleSource = std::function<void(int x, int y, JSAMPLE* out)>;

struct JpegSettings {
  int components = 3;
  J_COLOR_SPACE inSpace = JCS_RGB;
  int quality = 90;
  bool adobeMarker = true;  // only used for CMYK
  bool progressive = false;
  bool arithmetic = false;  // arithmetic coding instead of Huffman tables
};

inline JpegBytes MakeJpeg(int width, int height, const JpegSettings& s, const SampleSource& sample) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);  // a fixture that fails ends the test program
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = s.components;
  c.in_color_space = s.inSpace;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, s.quality, TRUE);
  if (s.inSpace == JCS_CMYK) c.write_Adobe_marker = s.adobeMarker;
  if (s.progressive) jpeg_simple_progression(&c);
  c.arith_code = s.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width * s.components));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) sample(x, y, &row[static_cast<std::size_t>(x * s.components)]);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  JpegBytes out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

// A stream of tables only: start of image, tables, end of image.
inline JpegBytes MakeTablesOnlyJpeg() {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = c.image_height = 8;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_write_tables(&c);
  JpegBytes out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

// The offset of the first marker 0xFF code, or 0 when there is none.
inline std::size_t FindMarker(const JpegBytes& b, std::uint8_t code) {
  for (std::size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == code) return i;
  return 0;
}

}  // namespace punctara::test
