// Reads JPEG files for Open image through libjpeg, from memory.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/Progress.h"
#include "image/Bitmap.h"

namespace punctara {

class PictureFeed;

// Parses the header of a JPEG held in memory, requiring an image; throws
// Error "JPEG error #%d" when libjpeg refuses it. An empty input passes: it
// is found out only when decoding.
void CheckJpegHeader(std::span<const std::uint8_t> bytes);

// Decodes a JPEG held in memory at full size: colour files to a 24-bit
// bitmap, grey files through libjpeg's colour map of 236 levels to an 8-bit
// bitmap whose palette is that map. Throws Error "JPEG error #%d". Reports
// the rows done to `progress`, when given. With a `feed`, a colour picture's
// store is laid out in it and its rows are shown as they come out (a file of
// several scans shows its first scan first); SilentAbort when the feed is
// cancelled.
Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes, ProgressSink* progress = nullptr, PictureFeed* feed = nullptr);

// The same from an open file read a piece at a time, never held whole, as
// for a picture shown while it decodes. The header is read before anything
// else is done; "Stream read error" when a read fails.
Bitmap DecodeJpegFile(int fd, ProgressSink* progress = nullptr, PictureFeed* feed = nullptr);

// An overview of a colour JPEG from an open file: the picture decoded at
// 1 / `denominator` (2, 4 or 8) through the reduced inverse DCT, sides
// rounded up, for a view zoomed out while the full picture decodes. Grey and
// four-component files give an empty bitmap. SilentAbort once `cancelled`
// says so; Error as DecodeJpeg.
Bitmap DecodeJpegOverview(int fd, int denominator, const std::function<bool()>& cancelled = {});

// Reads the whole file, checks its header, decodes it.
Bitmap ReadJpegFile(const std::string& path, ProgressSink* progress = nullptr);

}  // namespace punctara
