// Writes bitmaps as baseline JPEG files of quality 90 (Save image).
#pragma once

#include <string>

#include "common/FileIo.h"
#include "common/Progress.h"
#include "image/Bitmap.h"

namespace punctara {

// Compresses the bitmap, which holds pixels (SaveImageFile decides what an
// empty picture gives), in memory and writes the stream in one piece through
// a temporary file renamed over the target. Throws Error "Cannot create file
// <path>", "JPEG error #%d" or "Stream write error"; the previous file then
// stays as it was. The seam lets tests make the writes fail. Reports the
// rows compressed to `progress`, when given.
void WriteJpegFile(const std::string& path, const Bitmap& bitmap, const SafeFileSeam& seam = {},
                   ProgressSink* progress = nullptr);

}  // namespace punctara
