// A TIFF file held in memory, opened through libtiff's client I/O: the
// reader's view of a file's bytes and the writer's growing buffer, with the
// first error libtiff reported.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace punctara {

class TiffMemoryFile {
 public:
  // Bytes to read; they must outlive the file.
  explicit TiffMemoryFile(std::span<const std::uint8_t> bytes);
  // An empty buffer to write into.
  TiffMemoryFile();
  ~TiffMemoryFile();
  TiffMemoryFile(const TiffMemoryFile&) = delete;
  TiffMemoryFile& operator=(const TiffMemoryFile&) = delete;

  // Opens the bytes ("r") or the buffer ("w") with libtiff; errors are kept
  // here instead of being printed, warnings are dropped. Returns nullptr when
  // libtiff refuses; Message() then says why. The caller closes the handle.
  TIFF* Open(const char* mode);

  // The first error libtiff reported, or "".
  const std::string& Message() const { return message_; }
  // True when growing the write buffer failed.
  bool OutOfMemory() const { return outOfMemory_; }
  // What was written.
  std::span<const std::uint8_t> Written() const { return {buffer_, size_}; }

 private:
  static tmsize_t Read(thandle_t, void*, tmsize_t);
  static tmsize_t Write(thandle_t, void*, tmsize_t);
  static toff_t Seek(thandle_t, toff_t, int);
  static int Close(thandle_t);
  static toff_t Size(thandle_t);
  static int Map(thandle_t, void**, toff_t*);
  static void Unmap(thandle_t, void*, toff_t);
  static int OnError(TIFF*, void*, const char*, const char*, va_list);
  static int OnWarning(TIFF*, void*, const char*, const char*, va_list);

  const std::uint8_t* data_ = nullptr;  // what is read
  std::uint8_t* buffer_ = nullptr;      // what is written (malloc'd)
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  bool writing_ = false;
  bool outOfMemory_ = false;
  std::string message_;
};

}  // namespace punctara
