// Feeds arbitrary bytes through the JPEG open path: header check, decoding
// through libjpeg's error bridge, conversion to 24 bits.
#include <cstddef>
#include <cstdint>

#include "common/Error.h"
#include "image/ConvertTo24.h"
#include "image/JpegReader.h"

namespace {

// Large declared sizes are legal JPEG and only cost time and memory; the
// fuzzer skips inputs whose frame header declares more than a few megapixels.
bool DeclaresHugeFrame(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i + 8 < size; ++i) {
    if (data[i] == 0xFF && data[i + 1] >= 0xC0 && data[i + 1] <= 0xCF && data[i + 1] != 0xC4 &&
        data[i + 1] != 0xC8 && data[i + 1] != 0xCC) {
      const std::uint32_t height = data[i + 5] << 8 | data[i + 6];
      const std::uint32_t width = data[i + 7] << 8 | data[i + 8];
      if (std::uint64_t{width} * height > 4'000'000) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (DeclaresHugeFrame(data, size)) return 0;
  try {
    punctara::CheckJpegHeader({data, size});
    punctara::Bitmap bitmap = punctara::DecodeJpeg({data, size});
    punctara::ConvertTo24(bitmap);
    volatile std::uint32_t sum = bitmap.PixelColour(bitmap.Width() - 1, bitmap.Height() - 1);
    (void)sum;
  } catch (const punctara::Error&) {
  }
  return 0;
}
