// A TIFF written straight into a seekable ImageFileOutput as libtiff makes
// it, through libtiff's client I/O, so that no copy of the whole file is held
// in memory.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/FileIo.h"
#include "image/TiffMemory.h"

namespace punctara {

class TiffFileOutput {
 public:
  // `out` must be Seekable and outlive this object. Throws std::bad_alloc.
  explicit TiffFileOutput(ImageFileOutput& out);
  TiffFileOutput(const TiffFileOutput&) = delete;
  TiffFileOutput& operator=(const TiffFileOutput&) = delete;

  // Opens the file with libtiff to write ("w", or "w8" for BigTIFF); nullptr
  // when libtiff refuses. The caller closes the handle, then calls Finish.
  TIFF* Open(const char* mode);
  // Writes what is still gathered; false when a write failed.
  bool Finish();

  // The first error libtiff reported, or "".
  const std::string& Message() const { return report_.FirstError; }
  bool OutOfMemory() const { return report_.OutOfMemory; }
  // True once a write to the file failed; libtiff then reports an error of
  // its own, which says less.
  bool WriteFailed() const { return writeFailed_; }

 private:
  static tmsize_t Read(thandle_t, void*, tmsize_t);
  static tmsize_t Write(thandle_t, void*, tmsize_t);
  static toff_t Seek(thandle_t, toff_t, int);
  static toff_t Size(thandle_t);

  // Sends the gathered bytes to the file; false when the write failed.
  bool Flush() noexcept;

  ImageFileOutput& out_;
  // Consecutive writes are gathered here and reach the file a chunk at a
  // time; they start at gatheredAt_ in the file.
  std::vector<std::uint8_t> chunk_;
  std::size_t used_ = 0;
  std::uint64_t gatheredAt_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
  bool writeFailed_ = false;
  TiffReport report_;
};

}  // namespace punctara
