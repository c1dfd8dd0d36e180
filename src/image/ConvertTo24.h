// Brings a bitmap to 24 bits per pixel, as every opened image is shown and saved.
#pragma once

#include "image/Bitmap.h"

namespace punctara {

// A 24-bit or empty bitmap stays as it is (no copy). An 8-bit bitmap takes
// its palette colours (an index past the palette gives black), a 32-bit one
// loses its fourth byte. Palette and header style stay with the bitmap.
// Throws std::bad_alloc when the new pixels cannot be held.
void ConvertTo24(Bitmap& bitmap);

}  // namespace punctara
