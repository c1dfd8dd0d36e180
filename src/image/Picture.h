// The picture of the image control: empty at start, a bitmap from the first
// time anything is put into it or anyone reads it as a bitmap, never empty
// again. It holds 24 or 32 bits per pixel (an opened image's colour table
// stays with it as its palette), so what draws, renders or reads its pixels
// needs no other depth.
#pragma once

#include <memory>

#include "image/Bitmap.h"
#include "image/DeepSamples.h"

namespace punctara {

class Picture {
 public:
  // True until something was put into the picture or it was read as a bitmap.
  bool IsEmpty() const { return empty_; }
  // The picture as a bitmap, for reading its pixels or drawing on it. Reading
  // a picture this way makes it a bitmap: an empty picture first becomes a
  // 0 x 0 one, which a later mask then finds instead of an empty picture.
  Bitmap& EnsureBitmap() {
    empty_ = false;
    return bitmap_;
  }
  // Looks at the pixels without changing the state (painting, saving).
  const Bitmap& Peek() const { return bitmap_; }
  // Replaces the content; a bitmap of another depth than 24 or 32 is brought
  // to 24 bits first. Throws std::bad_alloc when that conversion cannot be held.
  void Assign(Bitmap bitmap);
  // Replaces the content with a picture read from a 16-bit file: `bitmap`
  // shows `deep`'s samples through their stretch. An empty `deep` keeps none.
  void AssignDeep(Bitmap bitmap, DeepSamples deep);
  // The 16-bit samples the bitmap shows, or null: none were read, or the
  // bitmap's pixels were drawn over since (DropDeep).
  const DeepSamples* Deep() const { return deep_.get(); }
  // The bitmap no longer shows the 16-bit samples (a mask was laid over it).
  void DropDeep() { deep_.reset(); }

 private:
  bool empty_ = true;
  Bitmap bitmap_;
  std::shared_ptr<const DeepSamples> deep_;  // shared by copies, never changed
};

}  // namespace punctara
