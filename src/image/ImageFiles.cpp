// The image commands: which codec a file name selects, and what each does
// to the picture.
#include "image/ImageFiles.h"

#include <new>

#include "common/Error.h"
#include "image/BmpReader.h"
#include "image/BmpWriter.h"
#include "image/ConvertTo24.h"
#include "image/DrawMarkers.h"
#include "image/ExtensionKey.h"
#include "image/ImageFormat.h"
#include "image/JpegErrors.h"
#include "image/JpegReader.h"
#include "image/JpegWriter.h"
#include "image/MaskOverlay.h"
#include "image/PngReader.h"
#include "image/PngWriter.h"
#include "image/TiffReader.h"
#include "image/TiffWriter.h"
#include <jerror.h>  // after jpeglib.h, which JpegErrors.h brings

namespace punctara {

namespace {

constexpr const char* kOutOfMemory = "Out of memory";

bool IsBmpName(const std::string& path) { return ExtensionKey(path) == ".BMP"; }

}  // namespace

void OpenImageInto(Picture& picture, const std::string& path, ProgressSink* progress) {
  // BMP, PNG and TIFF decode straight to 24 bits and replace the picture only
  // when decoding succeeded.
  switch (ImageFormatOf(path)) {
    case ImageFormat::Bmp: picture.Assign(ReadBmpFile(path, progress)); return;
    case ImageFormat::Png: picture.Assign(ReadPngFile(path, progress)); return;
    case ImageFormat::Tiff: picture.Assign(ReadTiffFile(path, progress)); return;
    case ImageFormat::Jpeg: break;
  }
  // The file is read and its header parsed before the picture is touched; an
  // empty file passes that and fails in decoding, after the picture was asked
  // for its bitmap.
  try {
    const FileBytes bytes = ReadWholeFile(path);
    CheckJpegHeader(bytes.View());
    Bitmap& target = picture.GetBitmap();
    Bitmap decoded = DecodeJpeg(bytes.View(), progress);
    ConvertTo24(decoded);
    target = std::move(decoded);
  } catch (const std::bad_alloc&) {
    throw Error(JpegErrorText(JERR_OUT_OF_MEMORY));
  }
}

bool OpenMaskInto(Picture& picture, ImageExtent controlSize, const std::string& path, ProgressSink* progress) {
  if (!IsBmpName(path)) return false;
  const Bitmap mask = ReadBmpFile(path, progress);
  try {
    OverlayMask(picture, controlSize, mask);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  return true;
}

void SaveImageFile(const std::string& path, const Picture& picture, std::span<const Marker> markers,
                   ProgressSink* progress) {
  Bitmap working = picture.Peek();  // shares the pixels until a marker is drawn
  try {
    DrawMarkers(working, markers);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  switch (ImageFormatOf(path)) {
    case ImageFormat::Bmp: WriteBmpFile(path, working, {}, progress); return;
    case ImageFormat::Png: WritePngFile(path, working, {}, progress); return;
    case ImageFormat::Tiff: WriteTiffFile(path, working, {}, progress); return;
    case ImageFormat::Jpeg: WriteJpegFile(path, working, {}, progress); return;
  }
}

void SaveMarkerBitmapFile(const std::string& path, ImageExtent controlSize, std::span<const Marker> markers,
                          ProgressSink* progress) {
  Bitmap bitmap;
  try {
    // White at the true-colour screen's depth.
    bitmap = Bitmap::Filled(controlSize.Width, controlSize.Height, 32, 0xFFFFFF);
    DrawMarkers(bitmap, markers);
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemory);
  }
  WriteBmpFile(path, bitmap, {}, progress);
}

}  // namespace punctara
