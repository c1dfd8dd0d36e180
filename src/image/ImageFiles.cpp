// The image commands: which codec a file name selects, and what each does
// to the picture.
#include "image/ImageFiles.h"

#include "common/Error.h"
#include "common/FileDescriptor.h"
#include "common/FileIo.h"
#include "image/BmpReader.h"
#include "image/BmpWriter.h"
#include "image/DrawMarkers.h"
#include "image/ImageFormat.h"
#include "image/JpegErrors.h"
#include "image/JpegReader.h"
#include "image/JpegWriter.h"
#include "image/MaskOverlay.h"
#include "image/PngReader.h"
#include "image/PngWriter.h"
#include "image/TiffReader.h"
#include "image/TiffWriter.h"

// After jpeglib.h, which JpegErrors.h brings.
#include <jerror.h>

namespace punctara {

void OpenImageInto(Picture& picture, const std::string& path, ProgressSink* progress, PictureFeed* feed) {
  // BMP, PNG and TIFF decode straight to 24 bits and replace the picture only
  // when decoding succeeded.
  switch (ImageFormatOf(path)) {
    case ImageFormat::Bmp: picture.Assign(ReadBmpFile(path, progress)); return;
    case ImageFormat::Png: {
      DeepSamples deep;
      Bitmap bitmap = ReadPngFile(path, progress, &deep, feed);
      picture.AssignDeep(std::move(bitmap), std::move(deep));
      return;
    }
    case ImageFormat::Tiff: {
      DeepSamples deep;
      Bitmap bitmap = ReadTiffFile(path, progress, &deep);
      picture.AssignDeep(std::move(bitmap), std::move(deep));
      return;
    }
    case ImageFormat::Jpeg: break;
  }
  // The file is read and its header parsed before the picture is touched; an
  // empty file passes that and fails in decoding, after the picture was asked
  // for its bitmap.
  if (feed != nullptr) {
    // Shown while it decodes: read a piece at a time rather than held whole.
    std::uint64_t size = 0;
    const FileDescriptor file(OpenWholeFile(path, size));
    if (size == 0) picture.EnsureBitmap();
    WithOutOfMemoryMessage(JpegErrorText(JERR_OUT_OF_MEMORY),
                           [&] { picture.Assign(DecodeJpegFile(file.Fd(), progress, feed)); });
    return;
  }
  WithOutOfMemoryMessage(JpegErrorText(JERR_OUT_OF_MEMORY), [&] {
    const FileBytes bytes = ReadWholeFile(path);
    CheckJpegHeader(bytes.View());
    picture.EnsureBitmap();
    picture.Assign(DecodeJpeg(bytes.View(), progress, feed));  // a grey picture comes to 24 bits here
  });
}

bool OpenMaskInto(Picture& picture, ImageExtent controlSize, const std::string& path, ProgressSink* progress) {
  if (!IsMaskName(path)) return false;
  const Bitmap mask = ReadBmpFile(path, progress);
  WithOutOfMemoryMessage(kOutOfMemory, [&] { OverlayMask(picture, controlSize, mask); });
  // The mask's pixels have no 16-bit values: from now on the picture is the 8-bit one.
  if (!mask.IsEmpty()) picture.DropDeep();
  return true;
}

void SaveImageFile(const std::string& path, const Picture& picture, std::span<const Marker> markers,
                   ProgressSink* progress, FileWait wait, const MarkerLook& look, const DisplayTable* shown) {
  const SafeFileSeam prepare = WaitSeam(wait);
  const ImageFormat format = ImageFormatOf(path);
  Bitmap working = picture.Peek();  // shares the pixels until a marker is drawn
  if (working.IsEmpty()) {
    // Markers on no pixels draw nothing. A BMP or JPEG file is then left
    // with no bytes; a PNG or TIFF file of no bytes would be a broken file
    // reported as saved, so the save is refused and the old file stays.
    const ImageFormatEntry& entry = EntryOf(format);
    if (!entry.EmptyPictureGivesEmptyFile)
      throw Error("A " + std::string(entry.Name) + " file cannot hold an empty picture");
    ImageFileOutput(path, prepare).Commit();
    return;
  }
  WithOutOfMemoryMessage(kOutOfMemory, [&] {
    // The picture as the view shows it, then the markers over it.
    if (shown != nullptr) shown->ApplyToBitmap(working);
    DrawMarkers(working, markers, look);
  });
  switch (format) {
    case ImageFormat::Bmp: WriteBmpFile(path, working, prepare, progress); return;
    case ImageFormat::Png: WritePngFile(path, working, prepare, progress); return;
    case ImageFormat::Tiff: WriteTiffFile(path, working, prepare, progress); return;
    case ImageFormat::Jpeg: WriteJpegFile(path, working, prepare, progress); return;
  }
}

void SaveMarkerBitmapFile(const std::string& path, ImageExtent controlSize, std::span<const Marker> markers,
                          ProgressSink* progress, FileWait wait) {
  Bitmap bitmap = WithOutOfMemoryMessage(kOutOfMemory, [&] {
    // White at the true-colour screen's depth.
    Bitmap white = Bitmap::Filled(controlSize.Width, controlSize.Height, 32, 0xFFFFFF);
    DrawMarkers(white, markers);
    return white;
  });
  WriteBmpFile(path, bitmap, WaitSeam(wait), progress);
}

}  // namespace punctara
