// Writes bitmaps as BMP files (Save image, Save markers as a bitmap).
#pragma once

#include <string>

#include "common/FileIo.h"
#include "common/Progress.h"
#include "image/Bitmap.h"

namespace punctara {

// Writes the bitmap, which holds pixels (SaveImageFile decides what an empty
// picture gives), through a temporary file renamed over the target. Throws
// Error "Cannot create file <path>" or "Stream write error"; the previous
// file then stays as it was. The seam lets tests make the writes fail.
// Reports the rows written to `progress`, when given.
void WriteBmpFile(const std::string& path, const Bitmap& bitmap, const SafeFileSeam& seam = {},
                  ProgressSink* progress = nullptr);

}  // namespace punctara
