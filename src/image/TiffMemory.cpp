// libtiff's client I/O over memory. libtiff calls these from its C frames,
// so none of them throws: a buffer that cannot grow makes the write fail,
// which libtiff reports as an error of its own.
#include "image/TiffMemory.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace punctara {

namespace {

// libtiff allocates at most this much at once; a hostile header cannot make
// it ask for more.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{1} << 30;

int OnError(TIFF*, void* report, const char*, const char* format, va_list args) {
  auto& r = *static_cast<TiffReport*>(report);
  if (r.FirstError.empty()) {
    char text[160];
    std::vsnprintf(text, sizeof text, format, args);
    try {
      r.FirstError = text;
      r.FirstErrorFormat = format;
    } catch (...) {
    }
  }
  return 1;  // handled: libtiff's global handler prints nothing
}

int OnWarning(TIFF*, void* report, const char*, const char* format, va_list args) {
  if (format == nullptr) return 1;
  auto& r = *static_cast<TiffReport*>(report);
  // libtiff's words for a tag it could not read from the file and for a JPEG
  // block of another size than its place, and libjpeg's (passed on as an
  // argument) for a block that ends early.
  constexpr char kTagNotRead[] = "IO error during reading of";
  if (std::strncmp(format, kTagNotRead, sizeof kTagNotRead - 1) == 0) r.TagDataCut = true;
  char text[160];
  std::vsnprintf(text, sizeof text, format, args);
  if (std::strstr(text, "Premature end of JPEG") != nullptr) r.PixelDataCut = true;
  if (std::strstr(text, "Improper JPEG strip/tile size") != nullptr) r.PixelDataDamaged = true;
  return 1;
}

}  // namespace

TIFF* OpenTiffClient(const char* mode, thandle_t handle, const TiffClientProcs& procs, TiffReport& report) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    report.OutOfMemory = true;
    return nullptr;
  }
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, &OnError, &report);
  TIFFOpenOptionsSetWarningHandlerExtR(options, &OnWarning, &report);
  TIFF* tif = TIFFClientOpenExt("memory", mode, handle, procs.Read, procs.Write, procs.Seek, procs.Close, procs.Size,
                                procs.Map, procs.Unmap, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

std::optional<std::uint64_t> TiffSeekTarget(std::uint64_t position, std::uint64_t size, toff_t offset, int whence,
                                            std::uint64_t limit) {
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = position;
  if (whence == SEEK_END) base = size;
  const std::uint64_t target = base + offset;  // toff_t is unsigned: "back" wraps, caught here
  if (target < base && whence != SEEK_SET) return std::nullopt;
  if (target > limit) return std::nullopt;
  return target;
}

int TiffCloseNothing(thandle_t) { return 0; }

int TiffMapNothing(thandle_t, void**, toff_t*) { return 0; }

void TiffUnmapNothing(thandle_t, void*, toff_t) {}

TiffMemoryFile::TiffMemoryFile(std::span<const std::uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

TiffMemoryFile::TiffMemoryFile() : writing_(true) {}

TiffMemoryFile::~TiffMemoryFile() { std::free(buffer_); }

TIFF* TiffMemoryFile::Open(const char* mode) {
  return OpenTiffClient(mode, this, {&Read, &Write, &Seek, &TiffCloseNothing, &Size, &Map, &TiffUnmapNothing}, report_);
}

tmsize_t TiffMemoryFile::Read(thandle_t handle, void* out, tmsize_t count) {
  auto& f = *static_cast<TiffMemoryFile*>(handle);
  const std::uint8_t* from = f.writing_ ? f.buffer_ : f.data_;
  if (count <= 0 || f.position_ >= f.size_) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(count), f.size_ - f.position_);
  std::memcpy(out, from + f.position_, n);
  f.position_ += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t TiffMemoryFile::Write(thandle_t handle, void* in, tmsize_t count) {
  auto& f = *static_cast<TiffMemoryFile*>(handle);
  if (!f.writing_ || count < 0) return -1;
  const auto n = static_cast<std::size_t>(count);
  if (n > std::numeric_limits<std::size_t>::max() - f.position_) return -1;
  const std::size_t end = f.position_ + n;
  if (end > f.capacity_) {
    std::size_t capacity = std::max<std::size_t>(f.capacity_, std::size_t{1} << 16);
    while (capacity < end) {
      if (capacity > std::numeric_limits<std::size_t>::max() / 2) return -1;
      capacity *= 2;
    }
    auto* grown = static_cast<std::uint8_t*>(std::realloc(f.buffer_, capacity));
    if (!grown) {
      f.report_.OutOfMemory = true;
      return -1;
    }
    f.buffer_ = grown;
    f.capacity_ = capacity;
  }
  // A seek past the end leaves a gap, which files read back as zeros.
  if (f.position_ > f.size_) std::memset(f.buffer_ + f.size_, 0, f.position_ - f.size_);
  std::memcpy(f.buffer_ + f.position_, in, n);
  f.position_ = end;
  f.size_ = std::max(f.size_, end);
  return count;
}

toff_t TiffMemoryFile::Seek(thandle_t handle, toff_t offset, int whence) {
  auto& f = *static_cast<TiffMemoryFile*>(handle);
  const auto target = TiffSeekTarget(f.position_, f.size_, offset, whence, std::numeric_limits<std::size_t>::max() / 2);
  if (!target) return static_cast<toff_t>(-1);
  f.position_ = static_cast<std::size_t>(*target);
  return *target;
}

toff_t TiffMemoryFile::Size(thandle_t handle) { return static_cast<TiffMemoryFile*>(handle)->size_; }

int TiffMemoryFile::Map(thandle_t handle, void** base, toff_t* size) {
  auto& f = *static_cast<TiffMemoryFile*>(handle);
  if (f.writing_) return 0;
  *base = const_cast<std::uint8_t*>(f.data_);  // libtiff only reads a mapping opened for reading
  *size = f.size_;
  return 1;
}

}  // namespace punctara
