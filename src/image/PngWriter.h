// Writes bitmaps as PNG files (Save image): 8-bit RGB, not interlaced.
#pragma once

#include <string>

#include "common/FileIo.h"
#include "common/Progress.h"
#include "image/Bitmap.h"

namespace punctara {

// Compresses the bitmap, which holds pixels (SaveImageFile decides what an
// empty picture gives; an empty one is refused here with the same words), and
// streams the file through a temporary file renamed over the target. Throws
// Error "Cannot create file <path>", "Stream write error" or "Out of memory";
// the previous file then stays as it was. The seam lets tests make the writes
// fail. Reports the rows written to `progress`, when given. Compression runs
// on several threads for a large picture, all ended before this returns.
void WritePngFile(const std::string& path, const Bitmap& bitmap, const SafeFileSeam& seam = {},
                  ProgressSink* progress = nullptr);

}  // namespace punctara
