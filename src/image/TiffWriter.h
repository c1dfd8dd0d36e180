// Writes bitmaps as TIFF files (Save image): 8-bit RGB, LZW, strips of about
// 8 KB.
#pragma once

#include <string>

#include "common/FileIo.h"
#include "common/Progress.h"
#include "image/Bitmap.h"

namespace punctara {

// Compresses the bitmap, which holds pixels (SaveImageFile decides what an
// empty picture gives; an empty bitmap here is refused before the target is
// touched), and writes the file through a temporary file renamed over the
// target (see SafeFile for the targets written in place). Throws Error
// "Cannot create file <path>", "Stream write error" or "Out of memory"; the
// previous file then stays as it was. The seam lets tests make the writes
// fail. Reports the rows compressed to `progress`, when given.
void WriteTiffFile(const std::string& path, const Bitmap& bitmap, const SafeFileSeam& seam = {},
                   ProgressSink* progress = nullptr);

}  // namespace punctara
