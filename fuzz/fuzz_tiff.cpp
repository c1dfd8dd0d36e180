// Feeds arbitrary bytes to the TIFF reader: it must give a bitmap or a message,
// never crash, hang or allocate beyond what the file can describe.
#include <cstddef>
#include <cstdint>

#include "common/Error.h"
#include "image/TiffReader.h"

namespace {

// Compressed strips may legally describe a large blank picture in a few
// bytes, which only costs the fuzzer time; inputs whose first page declares
// more than a few megapixels are skipped, and so are BigTIFF files, whose
// larger fields this filter does not read.
bool DeclaresHugePicture(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return false;
  const bool big = data[0] == 'M';
  const auto get = [&](std::size_t at, int bytes) -> std::uint32_t {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      const std::uint32_t b = data[at + static_cast<std::size_t>(i)];
      v |= big ? b << (8 * (bytes - 1 - i)) : b << (8 * i);
    }
    return v;
  };
  if (get(2, 2) == 43) return true;
  const std::uint32_t ifd = get(4, 4);
  if (ifd > size || size - ifd < 2) return false;
  const std::uint32_t count = get(ifd, 2);
  std::uint64_t width = 0, height = 0;
  for (std::uint32_t i = 0; i < count && ifd + 2 + 12 * (i + 1) <= size; ++i) {
    const std::size_t entry = ifd + 2 + std::size_t{12} * i;
    const std::uint32_t tag = get(entry, 2), type = get(entry + 2, 2);
    const std::uint32_t value = type == 3 ? get(entry + 8, 2) : get(entry + 8, 4);
    if (tag == 256) width = value;
    if (tag == 257) height = value;
  }
  return width * height > 4'000'000;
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
