// The picture's one way in keeps it at 24 or 32 bits.
#include "image/Picture.h"

#include "image/ConvertTo24.h"

namespace punctara {

void Picture::Assign(Bitmap bitmap) {
  if (bitmap.BitsPerPixel() != 24 && bitmap.BitsPerPixel() != 32) ConvertTo24(bitmap);
  bitmap_ = std::move(bitmap);
  deep_.reset();
  empty_ = false;
}

void Picture::AssignDeep(Bitmap bitmap, DeepSamples deep) {
  Assign(std::move(bitmap));
  if (!deep.IsEmpty()) deep_ = std::make_shared<const DeepSamples>(std::move(deep));
}

}  // namespace punctara
