// The picture of the image control: empty at start, a bitmap from the first
// time anything is put into it or anyone asks for its bitmap, never empty again.
#pragma once

#include "image/Bitmap.h"

namespace punctara {

class Picture {
 public:
  // True until something was put into the picture or its bitmap was asked for.
  bool IsEmpty() const { return empty_; }
  // The picture's bitmap; an empty picture first becomes a 0 x 0 bitmap.
  Bitmap& GetBitmap() {
    empty_ = false;
    return bitmap_;
  }
  // Looks at the pixels without changing the state (painting, saving).
  const Bitmap& Peek() const { return bitmap_; }
  // Replaces the content.
  void Assign(Bitmap bitmap) {
    bitmap_ = std::move(bitmap);
    empty_ = false;
  }

 private:
  bool empty_ = true;
  Bitmap bitmap_;
};

}  // namespace punctara
