// The image commands without their dialogs (Open image, Open mask bitmap,
// Save image, Save markers as a bitmap), which the document carries out for
// the window and the batch tool alike.
#pragma once

#include <span>
#include <string>

#include "common/FileWait.h"
#include "common/Progress.h"
#include "image/DisplayTable.h"
#include "image/MarkerLook.h"
#include "image/Picture.h"
#include "model/MarkerTable.h"

namespace punctara {

class PictureFeed;

// Loads the file into the picture, by its extension key: ".BMP", ".PNG",
// ".TIF" and ".TIFF" read their own format (the picture is replaced only when
// reading succeeds), any other key a JPEG
// (a file that is not a JPEG fails before the picture is touched; an empty
// file fails only after an empty picture became a 0 x 0 bitmap). The result
// is converted to 24 bits per pixel. Throws Error on failure.
//
// Each command reports the rows its codec decodes or encodes to `progress`,
// when given; its results and failures are the same either way. With a
// `feed`, JPEG and 8-bit PNG pictures lay out their store in it and show rows
// as they decode (see PictureLoad); the result is the same.
void OpenImageInto(Picture& picture, const std::string& path, ProgressSink* progress = nullptr,
                   PictureFeed* feed = nullptr);

// Lays a BMP mask over the picture, white transparent. A name whose key is not
// ".BMP" loads nothing and returns false. Throws Error when reading fails.
bool OpenMaskInto(Picture& picture, ImageExtent controlSize, const std::string& path, ProgressSink* progress = nullptr);

// Draws the markers into a copy of the picture's bitmap and writes it as BMP
// (key ".BMP"), PNG (".PNG"), TIFF (".TIF", ".TIFF") or JPEG (any other
// key). The picture itself is not changed. A picture without pixels (none
// opened, or an empty BMP) gives a BMP or JPEG file of 0 bytes, and for PNG
// and TIFF throws Error "A PNG file cannot hold an empty picture" (or TIFF)
// before the old file is touched. With FileWait::Refused a FIFO without a
// reader fails at once (see SafeFile). The markers take `look`; the
// picture's pixels go through `shown` first, when given.
void SaveImageFile(const std::string& path, const Picture& picture, std::span<const Marker> markers,
                   ProgressSink* progress = nullptr, FileWait wait = FileWait::Allowed, const MarkerLook& look = {},
                   const DisplayTable* shown = nullptr);

// Draws the markers on a white 32-bit bitmap of the control's size and writes
// it as BMP.
void SaveMarkerBitmapFile(const std::string& path, ImageExtent controlSize, std::span<const Marker> markers,
                          ProgressSink* progress = nullptr, FileWait wait = FileWait::Allowed);

}  // namespace punctara
