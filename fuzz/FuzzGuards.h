// Input filters shared by the fuzz targets: legal inputs that only cost time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace punctara::fuzz {

// Run-length data may describe a large blank picture in a few bytes, which is
// legal and only costs the fuzzer time; such inputs are skipped.
inline bool DeclaresHugeBitmap(const std::uint8_t* data, std::size_t size) {
  if (size < 26) return false;
  const std::uint32_t header = data[14] | data[15] << 8 | data[16] << 16 | std::uint32_t{data[17]} << 24;
  std::int64_t width, height;
  if (header == 12) {
    width = data[18] | data[19] << 8;
    height = data[20] | data[21] << 8;
  } else {
    width = static_cast<std::int32_t>(data[18] | data[19] << 8 | data[20] << 16 | std::uint32_t{data[21]} << 24);
    height = static_cast<std::int32_t>(data[22] | data[23] << 8 | data[24] << 16 | std::uint32_t{data[25]} << 24);
  }
  return std::abs(width) * std::abs(height) > 1'000'000;
}

}  // namespace punctara::fuzz
