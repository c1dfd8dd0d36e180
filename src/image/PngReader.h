// Reads PNG files for Open image through libpng, from memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/Progress.h"
#include "image/Bitmap.h"
#include "image/DeepSamples.h"

namespace punctara {

class PictureFeed;

// Decodes a whole PNG held in memory into a 24-bit bitmap (blue, green, red;
// rows top-down). Palette files keep their colour list as the bitmap's
// palette; grey files become exact greys; alpha is dropped, the stored colour
// kept; 16-bit files are stretched from their 0.1 % to their 99.9 % quantile
// onto 0..255, and their samples handed to `deep` when it is given. Throws
// Error "PNG image is not valid: <what>", "PNG image is cut short" or "Out of
// memory". Reports the rows decoded to `progress`, when given (an interlaced
// file counts each of its passes). With a `feed`, an 8-bit grey or colour
// picture's store is laid out in it and its rows are shown as they arrive (an
// interlaced file's first pass covers them all); SilentAbort when the feed is
// cancelled.
Bitmap DecodePng(std::span<const std::uint8_t> bytes, ProgressSink* progress = nullptr, DeepSamples* deep = nullptr,
                 PictureFeed* feed = nullptr);

// Reads the whole file and decodes it; "Cannot open file <path>" when it
// cannot be opened.
Bitmap ReadPngFile(const std::string& path, ProgressSink* progress = nullptr, DeepSamples* deep = nullptr,
                   PictureFeed* feed = nullptr);

}  // namespace punctara
