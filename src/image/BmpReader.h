// Reads BMP files (Open image and the mask) straight into 24-bit bitmaps.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/Progress.h"
#include "image/Bitmap.h"

namespace punctara {

// Decodes a whole BMP file held in memory into a 24-bit bitmap (blue, green,
// red; rows top-down) that keeps the file's colour table as its palette and
// its header style. An empty input gives an empty 0 x 0 bitmap. Throws Error
// with the user's message on failure. Reports the rows decoded to
// `progress`, when given.
Bitmap ReadBmp(std::span<const std::uint8_t> bytes, ProgressSink* progress = nullptr);

// Reads and decodes a BMP file; "Cannot open file <path>" when it cannot be
// opened.
Bitmap ReadBmpFile(const std::string& path, ProgressSink* progress = nullptr);

}  // namespace punctara
