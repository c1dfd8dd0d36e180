// Feeds arbitrary bytes to the BMP reader: it must give a bitmap or a message,
// never crash, hang or allocate beyond what the file can describe. Any
// declared size is tried; the fuzz build's memory ceiling refuses the ones
// too big to hold, as a machine without the memory would.
#include <cstddef>
#include <cstdint>

#include "common/Error.h"
#include "image/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const punctara::Bitmap bitmap = punctara::ReadBmp({data, size});
    // Touch the last pixel of every row the reader claims to have produced.
    if (!bitmap.IsEmpty()) {
      std::uint32_t sum = 0;
      for (std::int32_t y = 0; y < bitmap.Height(); ++y) sum += bitmap.PixelColour(bitmap.Width() - 1, y);
      asm volatile("" : : "r"(sum));
    }
  } catch (const punctara::Error&) {
  }
  return 0;
}
