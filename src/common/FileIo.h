// Whole-file reads and safe writes, the file access every codec and text
// file shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "common/FileWait.h"

namespace punctara {

class SafeFile;

// A whole file held in memory.
struct FileBytes {
  std::unique_ptr<std::uint8_t[]> Data;
  std::size_t Size = 0;
  std::span<const std::uint8_t> View() const { return {Data.get(), Size}; }
};

// Opens `path` to read. With FileWait::Refused the open itself cannot block,
// and anything but a regular file is refused with kWouldWait. Returns the
// descriptor, or -1 with errno set.
int OpenToRead(const std::string& path, FileWait wait);

// Opens a regular file to read it through, without waiting: returns the
// descriptor, which the caller closes, and sets `size` to the file's length
// at this moment. Throws Error "Cannot open file <path>" as ReadWholeFile does.
int OpenWholeFile(const std::string& path, std::uint64_t& size);

// Reads a whole file. Throws Error "Cannot open file <path>" when it cannot be
// opened or is not a regular file (which is found out without waiting on a
// FIFO or device), and "Stream read error" when reading fails; lets
// std::bad_alloc pass so each reader reports a failed allocation in its own
// words.
FileBytes ReadWholeFile(const std::string& path);

// Prepares the SafeFile a writer uses: the window makes it refuse to wait,
// tests inject failing writes.
using SafeFileSeam = std::function<void(SafeFile&)>;
// The preparation that sets whether the writer may wait (see FileWait).
SafeFileSeam WaitSeam(FileWait wait);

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
  // True when the file can be written anywhere (WriteAt): a regular file, not
  // a device, FIFO or socket.
  bool Seekable() const;
  // Writes at `offset` from the start, before or past what was written, for
  // formats that patch their headers at the end. Throws Error "Stream write
  // error" when the write fails or the file is not Seekable.
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Throws Error "Stream write error" when the file cannot be completed.
  void Commit();

 private:
  std::unique_ptr<SafeFile> file_;
};

}  // namespace punctara
