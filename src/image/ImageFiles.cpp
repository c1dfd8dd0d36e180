// Image command cores and the file access of the image codecs.
#include "image/ImageFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "common/Error.h"
#include "common/SafeFile.h"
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

// Closes a descriptor when reading ends, failures included.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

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

FileBytes ReadWholeFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    throw Error("Cannot open file " + path);
  }
  FileBytes bytes;
  const auto expected = static_cast<std::size_t>(st.st_size);
  bytes.Data = std::make_unique_for_overwrite<std::uint8_t[]>(expected);
  // Reads what the file held when it was opened; a file that shrinks meanwhile
  // is taken as far as it goes.
  while (bytes.Size < expected) {
    const ssize_t n = ::read(file.Get(), bytes.Data.get() + bytes.Size, expected - bytes.Size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error("Stream read error");
    }
    if (n == 0) break;
    bytes.Size += static_cast<std::size_t>(n);
  }
  return bytes;
}

ImageFileOutput::ImageFileOutput(const std::string& path, const SafeFileSeam& seam)
    : file_(std::make_unique<SafeFile>()) {
  if (seam) seam(*file_);
  if (file_->Open(path) != 0) throw Error("Cannot create file " + path);
}

ImageFileOutput::~ImageFileOutput() = default;

void ImageFileOutput::Write(const void* data, std::size_t size) {
  if (file_->Write(data, size) != 0) {
    file_->Abort();
    throw Error("Stream write error");
  }
}

void ImageFileOutput::Commit() {
  if (file_->Commit() != 0) throw Error("Stream write error");
}

}  // namespace punctara
