// Feeds arbitrary bytes to the PNG reader: it must give a bitmap or a message,
// never crash, hang or allocate beyond what the file can describe.
#include <cstddef>
#include <cstdint>

#include "common/Error.h"
#include "image/PngReader.h"

namespace {

// A few bytes of deflate may legally describe a large blank picture, which
// only costs the fuzzer time; inputs whose header declares more than a few
// megapixels are skipped.
bool DeclaresHugePicture(const std::uint8_t* data, std::size_t size) {
  if (size < 24) return false;
  const auto big = [data](std::size_t at) {
    return std::uint32_t{data[at]} << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
  };
  return std::uint64_t{big(16)} * big(20) > 4'000'000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (DeclaresHugePicture(data, size)) return 0;
  try {
    const punctara::Bitmap bitmap = punctara::DecodePng({data, size});
    // Touch the last pixel of every row the reader claims to have produced.
    std::uint32_t sum = 0;
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) sum += bitmap.PixelColour(bitmap.Width() - 1, y);
    asm volatile("" : : "r"(sum));
  } catch (const punctara::Error&) {
  }
  return 0;
}
