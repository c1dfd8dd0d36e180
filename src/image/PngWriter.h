// Writes bitmaps as PNG files (Save image): 8-bit RGB, not interlaced.
#pragma once

#include <string>

#include "common/FileIo.h"
#include "common/Progress.h"
#include "image/Bitmap.h"

namespace punctara {

// The zlib level the writer uses. Measured with the same libpng and zlib
// (bench/compare_formats.sh): levels 4 to 9 give the same size on a
// photograph-like picture, 1 to 3 take half the time for files 13-15 % larger.
constexpr int kPngCompressionLevel = 6;

// Compresses the bitmap, which holds pixels (SaveImageFile decides what an
// empty picture gives), and streams the file through a temporary file renamed
// over the target. Throws Error "Cannot create file <path>", "Stream write
// error" or "Out of memory"; the previous file then stays as it was. The seam
// lets tests make the writes fail. Reports the rows written to `progress`,
// when given.
void WritePngFile(const std::string& path, const Bitmap& bitmap, const SafeFileSeam& seam = {},
                  ProgressSink* progress = nullptr);

}  // namespace punctara
