// Transparent drawing of a mask bitmap over the picture.
#include "image/MaskOverlay.h"

#include <algorithm>
#include <cstring>

#include "image/ConvertTo24.h"

namespace punctara {

namespace {
constexpr Colour kWhite = 0xFFFFFF;
}  // namespace

void OverlayMask(Picture& picture, ImageExtent controlSize, const Bitmap& mask) {
  // The white picture stands in for the true-colour screen's bitmap.
  if (picture.IsEmpty()) picture.Assign(Bitmap::Filled(controlSize.Width, controlSize.Height, 32, kWhite));
  Bitmap& target = picture.EnsureBitmap();  // 24 or 32 bits, as every picture
  if (target.IsEmpty() || mask.IsEmpty()) return;
  Bitmap source = mask;  // shares the pixels of a 24-bit mask
  ConvertTo24(source);

  const std::int32_t width = std::min(source.Width(), target.Width());
  const std::int32_t height = std::min(source.Height(), target.Height());
  const std::size_t step = static_cast<std::size_t>(target.BitsPerPixel()) / 8;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* src = source.Row(y);
    std::uint8_t* dst = nullptr;  // taken only when the row changes, so a white mask copies nothing
    for (std::int32_t x = 0; x < width; ++x, src += 3) {
      if (src[0] == 0xFF && src[1] == 0xFF && src[2] == 0xFF) continue;
      if (dst == nullptr) dst = target.MutableRow(y);
      std::memcpy(dst + static_cast<std::size_t>(x) * step, src, 3);
    }
  }
}

}  // namespace punctara
