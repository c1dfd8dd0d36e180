// Feeds arbitrary bytes through the JPEG open path: header check, decoding
// through libjpeg's error bridge, conversion to 24 bits. Any declared size is
// tried; the fuzz build's memory ceiling refuses the ones too big to hold.
#include <cstddef>
#include <cstdint>

#include "common/Error.h"
#include "image/ConvertTo24.h"
#include "image/JpegReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
