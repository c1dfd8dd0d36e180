// Feeds arbitrary bytes to the marker text reader, placing markers in a table
// with a small image rectangle; the first byte picks the marker size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/Error.h"
#include "model/MarkerTable.h"
#include "textio/MarkerTextReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::int32_t markerSize = static_cast<std::int8_t>(data[0]);
  punctara::MarkerTable table([&] { return markerSize; }, [] { return punctara::ImageExtent{50, 40}; });
  std::size_t offset = 1;
  // Small chunks exercise the reader's buffer boundaries.
  const std::size_t chunk = 1 + data[0] % 7;
  const punctara::ByteSource source = [&](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
    const std::size_t n = std::min({capacity, chunk, size - offset});
    std::memcpy(buffer, data + offset, n);
    offset += n;
    return static_cast<std::ptrdiff_t>(n);
  };
  try {
    punctara::ReadMarkerText(source, [&](punctara::MarkerClass c, std::int32_t x, std::int32_t y) {
      table.AddMarker(c, x, y);
      const punctara::Marker& m = table.At(table.Count());
      if (punctara::CentreX(m) < 0 || punctara::CentreX(m) > 50 || punctara::CentreY(m) < 0 ||
          punctara::CentreY(m) > 40)
        __builtin_trap();
    });
  } catch (const punctara::IoError& e) {
    if (e.Code() != 106) __builtin_trap();
  }
  return 0;
}
