// Feeds arbitrary bytes to the TIFF reader: it must give a bitmap or a message,
// never crash, hang or allocate beyond what the file can describe.
#include <cstddef>
#include <cstdint>

#include "common/Error.h"
#include "image/TiffReader.h"

namespace {

// Compressed strips may legally describe a large blank picture in a few
// bytes, which only costs the fuzzer time; inputs whose first page declares
// more than a few megapixels are skipped. Classic TIFF and BigTIFF differ
// only in the widths of the directory's fields, so both are read here: a
// BigTIFF is fuzzed like any other file, within the same cap.
bool DeclaresHugePicture(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return false;
  const bool big = data[0] == 'M';
  const auto get = [&](std::uint64_t at, int bytes) -> std::uint64_t {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      const std::uint64_t b = data[at + static_cast<std::uint64_t>(i)];
      v |= big ? b << (8 * (bytes - 1 - i)) : b << (8 * i);
    }
    return v;
  };
  // Classic: 4-byte directory offset, 2-byte entry count, 12-byte entries
  // holding a 4-byte value. BigTIFF: 8-byte offset (after a byte size of 8
  // and two zero bytes), 8-byte count, 20-byte entries holding 8 bytes.
  const bool bigTiff = get(2, 2) == 43;
  if (bigTiff && size < 16) return false;
  const int offsetBytes = bigTiff ? 8 : 4;
  const std::uint64_t entryBytes = bigTiff ? 20 : 12;
  const std::uint64_t ifd = get(bigTiff ? 8 : 4, offsetBytes);
  const int countBytes = bigTiff ? 8 : 2;
  if (ifd > size || size - ifd < static_cast<std::uint64_t>(countBytes)) return false;
  const std::uint64_t count = get(ifd, countBytes);
  const std::uint64_t firstEntry = ifd + static_cast<std::uint64_t>(countBytes);
  std::uint64_t width = 0, height = 0;
  for (std::uint64_t i = 0; i < count && firstEntry + entryBytes * (i + 1) <= size; ++i) {
    const std::uint64_t entry = firstEntry + entryBytes * i;
    const std::uint64_t tag = get(entry, 2), type = get(entry + 2, 2);
    const std::uint64_t valueAt = entry + 4 + static_cast<std::uint64_t>(offsetBytes);
    // SHORT (3), LONG (4) or, in a BigTIFF, LONG8 (16).
    const int valueBytes = type == 3 ? 2 : type == 16 && bigTiff ? 8 : 4;
    const std::uint64_t value = get(valueAt, valueBytes);
    if (tag == 256) width = value;
    if (tag == 257) height = value;
  }
  // Either side alone past the cap (an 8-byte value may not fit a product).
  constexpr std::uint64_t kCap = 4'000'000;
  return width > kCap || height > kCap || width * height > kCap;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (DeclaresHugePicture(data, size)) return 0;
  try {
    const punctara::Bitmap bitmap = punctara::DecodeTiff({data, size});
    // Touch the last pixel of every row the reader claims to have produced.
    std::uint32_t sum = 0;
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) sum += bitmap.PixelColour(bitmap.Width() - 1, y);
    asm volatile("" : : "r"(sum));
  } catch (const punctara::Error&) {
  }
  return 0;
}
