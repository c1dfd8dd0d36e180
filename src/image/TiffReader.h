// Reads TIFF files for Open image through libtiff.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/Progress.h"
#include "image/Bitmap.h"
#include "image/DeepSamples.h"

namespace punctara {

// Decodes the first page of a TIFF held in memory into a 24-bit bitmap (blue,
// green, red; rows top-down), turned as its orientation tag says. Palette
// files keep their colour map as the bitmap's palette; grey files become
// exact greys; alpha is dropped, the stored colour kept; 16-bit files are
// stretched from their 0.1 % to their 99.9 % quantile onto 0..255, and their
// samples handed to `deep` when it is given. Throws Error
// "TIFF image is not valid: <what>", "TIFF image is not supported: <what>"
// or "Out of memory". Reports the rows decoded to `progress`, when given.
Bitmap DecodeTiff(std::span<const std::uint8_t> bytes, ProgressSink* progress = nullptr, DeepSamples* deep = nullptr);

// Reads the file and decodes it, a block at a time; "Cannot open file <path>"
// when it cannot be opened, "Stream read error" when reading it fails.
Bitmap ReadTiffFile(const std::string& path, ProgressSink* progress = nullptr, DeepSamples* deep = nullptr);

}  // namespace punctara
