// A TIFF file read through libtiff's client I/O a block at a time as libtiff
// asks for it, so that no copy of the whole file is held in memory.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/FileDescriptor.h"
#include "image/TiffMemory.h"

namespace punctara {

class TiffFileInput {
 public:
  // Opens the file. Throws Error "Cannot open file <path>" when it cannot be
  // opened or is not a regular file.
  explicit TiffFileInput(const std::string& path);
  TiffFileInput(const TiffFileInput&) = delete;
  TiffFileInput& operator=(const TiffFileInput&) = delete;

  // The file's size when it was opened.
  std::uint64_t Size() const { return size_; }
  // Reads up to `size` bytes from the start; returns how many were read.
  std::size_t ReadStart(std::uint8_t* out, std::size_t size);
  // Opens the file with libtiff to read, without mapping it; nullptr when
  // libtiff refuses. The caller closes the handle.
  TIFF* Open();

  const TiffReport& Report() const { return report_; }
  // True once reading the file failed (an I/O error, not its end).
  bool ReadFailed() const { return readFailed_; }

 private:
  static tmsize_t Read(thandle_t, void*, tmsize_t);
  static tmsize_t Write(thandle_t, void*, tmsize_t);
  static toff_t Seek(thandle_t, toff_t, int);
  static toff_t Size(thandle_t);

  FileDescriptor file_;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  bool readFailed_ = false;
  TiffReport report_;
};

}  // namespace punctara
