// Lays an arbitrary BMP over small pictures of every starting state: empty,
// 0 x 0, 24-bit and 32-bit; any declared size, under the fuzz build's
// memory ceiling.
#include <cstddef>
#include <cstdint>

#include "common/Error.h"
#include "image/BmpReader.h"
#include "image/MaskOverlay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0] % 4;
  try {
    const punctara::Bitmap mask = punctara::ReadBmp({data + 1, size - 1});
    punctara::Picture picture;
    if (mode == 1) picture.GetBitmap();
    if (mode == 2) picture.Assign(punctara::Bitmap(37, 23, 24));
    if (mode == 3) picture.Assign(punctara::Bitmap(19, 41, 32));
    punctara::OverlayMask(picture, {29, 17}, mask);
  } catch (const punctara::Error&) {
  }
  return 0;
}
