// libtiff's client I/O: opening a handle whose errors are kept rather than
// printed, and a TIFF file held in memory (the reader's view of a file's
// bytes, or the writer's growing buffer for targets that cannot seek).
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace punctara {

// What one libtiff handle reported: its first error, and whether it dropped
// a tag it could not read (other warnings are dropped).
struct TiffReport {
  std::string FirstError;
  std::string FirstErrorFormat;  // libtiff's format of it, which names the kind of failure
  bool OutOfMemory = false;      // the handle's options could not be made
  // A tag's data lay past the end of the file: libtiff drops the tag with a
  // warning and goes on as if the file were whole.
  bool TagDataCut = false;
  // A JPEG block ended before its rows did, or does not match its size:
  // libjpeg and libtiff warn and hand back rows the file does not hold.
  bool PixelDataCut = false;
  bool PixelDataDamaged = false;
};

// Callbacks of one client-I/O handle, as TIFFClientOpenExt takes them.
struct TiffClientProcs {
  TIFFReadWriteProc Read;
  TIFFReadWriteProc Write;
  TIFFSeekProc Seek;
  TIFFCloseProc Close;
  TIFFSizeProc Size;
  TIFFMapFileProc Map;
  TIFFUnmapFileProc Unmap;
};

// Opens `handle` with libtiff in `mode`, with a cap on what libtiff
// allocates at once (so a hostile header cannot ask for more) and errors kept
// in `report` instead of being printed. Returns nullptr when libtiff refuses.
TIFF* OpenTiffClient(const char* mode, thandle_t handle, const TiffClientProcs& procs, TiffReport& report);

// Where a libtiff seek lands from `position` in a file of `size` bytes;
// nullopt when that is before the start or past `limit`.
std::optional<std::uint64_t> TiffSeekTarget(std::uint64_t position, std::uint64_t size, toff_t offset, int whence,
                                            std::uint64_t limit);

// Callbacks for handles with nothing to close, map or unmap.
int TiffCloseNothing(thandle_t);
int TiffMapNothing(thandle_t, void**, toff_t*);
void TiffUnmapNothing(thandle_t, void*, toff_t);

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
  const std::string& Message() const { return report_.FirstError; }
  // True when growing the write buffer failed.
  bool OutOfMemory() const { return report_.OutOfMemory; }
  const TiffReport& Report() const { return report_; }
  // What was written.
  std::span<const std::uint8_t> Written() const { return {buffer_, size_}; }

 private:
  static tmsize_t Read(thandle_t, void*, tmsize_t);
  static tmsize_t Write(thandle_t, void*, tmsize_t);
  static toff_t Seek(thandle_t, toff_t, int);
  static toff_t Size(thandle_t);
  static int Map(thandle_t, void**, toff_t*);

  const std::uint8_t* data_ = nullptr;  // what is read
  std::uint8_t* buffer_ = nullptr;      // what is written (malloc'd)
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  bool writing_ = false;
  TiffReport report_;
};

}  // namespace punctara
