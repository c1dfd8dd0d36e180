// The image commands without their dialogs (Open image, Open mask bitmap,
// Save image, Save markers as a bitmap), shared by the window and the batch
// tool, and the whole-file reads and safe writes the image codecs use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "common/Progress.h"
#include "image/Picture.h"
#include "model/MarkerTable.h"

namespace punctara {

class SafeFile;

// Loads the file into the picture, by its extension key: ".BMP", ".PNG",
// ".TIF" and ".TIFF" read their own format (the picture is replaced only when
// reading succeeds), any other key a JPEG
// (a file that is not a JPEG fails before the picture is touched; an empty
// file fails only after an empty picture became a 0 x 0 bitmap). The result
// is converted to 24 bits per pixel. Throws Error on failure.
//
// Each command reports the rows its codec decodes or encodes to `progress`,
// when given; its results and failures are the same either way.
void OpenImageInto(Picture& picture, const std::string& path, ProgressSink* progress = nullptr);

// Lays a BMP mask over the picture, white transparent. A name whose key is not
// ".BMP" loads nothing and returns false. Throws Error when reading fails.
bool OpenMaskInto(Picture& picture, ImageExtent controlSize, const std::string& path,
                  ProgressSink* progress = nullptr);

// Draws the markers into a copy of the picture's bitmap and writes it as BMP
// (key ".BMP"), PNG (".PNG"), TIFF (".TIF", ".TIFF") or JPEG (any other key). The picture itself is not changed.
void SaveImageFile(const std::string& path, const Picture& picture, std::span<const Marker> markers,
                   ProgressSink* progress = nullptr);

// Draws the markers on a white 32-bit bitmap of the control's size and writes
// it as BMP.
void SaveMarkerBitmapFile(const std::string& path, ImageExtent controlSize, std::span<const Marker> markers,
                          ProgressSink* progress = nullptr);

// A whole file held in memory.
struct FileBytes {
  std::unique_ptr<std::uint8_t[]> Data;
  std::size_t Size = 0;
  std::span<const std::uint8_t> View() const { return {Data.get(), Size}; }
};

// Reads a whole file. Throws Error "Cannot open file <path>" when it cannot be
// opened and "Stream read error" when reading fails; lets std::bad_alloc pass
// so each reader reports a failed allocation in its own words.
FileBytes ReadWholeFile(const std::string& path);

// Lets a test prepare the SafeFile a writer uses (to inject a failing write).
using SafeFileSeam = std::function<void(SafeFile&)>;

// An image file being written through SafeFile: nothing replaces the target
// until Commit succeeds, and a failure leaves the previous file and no
// temporary file behind.
class ImageFileOutput {
 public:
  // Throws Error "Cannot create file <path>" when the target cannot be created
  // or replaced.
  ImageFileOutput(const std::string& path, const SafeFileSeam& seam);
  ~ImageFileOutput();
  ImageFileOutput(const ImageFileOutput&) = delete;
  ImageFileOutput& operator=(const ImageFileOutput&) = delete;
  // Throws Error "Stream write error" when a write fails.
  void Write(const void* data, std::size_t size);
  // Throws Error "Stream write error" when the file cannot be completed.
  void Commit();

 private:
  std::unique_ptr<SafeFile> file_;
};

}  // namespace punctara
