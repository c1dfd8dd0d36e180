// libtiff's client I/O writing a TIFF straight into a file as it is made.
//
// libtiff writes a TIFF front to back (header, strips, directory) and then
// seeks back once to patch the header's offset of the directory. Writes that
// continue where the last one ended are gathered into chunks; any other write
// (the patch) sends the chunk on and goes to its own place in the file.
// libtiff calls these from its C frames, so none of them throws: a failed
// write is remembered and reported to libtiff, which then gives up.
#include "image/TiffFileOutput.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace punctara {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

}  // namespace

TiffFileOutput::TiffFileOutput(ImageFileOutput& out) : out_(out), chunk_(kChunkBytes) {}

TIFF* TiffFileOutput::Open(const char* mode) {
  return OpenTiffClient(mode, this,
                        {&Read, &Write, &Seek, &TiffCloseNothing, &Size, &TiffMapNothing, &TiffUnmapNothing}, report_);
}

bool TiffFileOutput::Finish() { return Flush() && !writeFailed_; }

bool TiffFileOutput::Flush() noexcept {
  if (used_ == 0) return true;
  try {
    out_.WriteAt(gatheredAt_, chunk_.data(), used_);
  } catch (...) {
    writeFailed_ = true;
  }
  used_ = 0;
  return !writeFailed_;
}

tmsize_t TiffFileOutput::Read(thandle_t, void*, tmsize_t) { return -1; }  // libtiff never reads a new file back

tmsize_t TiffFileOutput::Write(thandle_t handle, void* in, tmsize_t count) {
  auto& f = *static_cast<TiffFileOutput*>(handle);
  if (f.writeFailed_ || count < 0) return -1;
  const auto n = static_cast<std::uint64_t>(count);
  if (n > std::numeric_limits<std::uint64_t>::max() - f.position_) return -1;
  if (f.used_ > 0 && f.position_ != f.gatheredAt_ + f.used_ && !f.Flush()) return -1;
  if (f.used_ == 0) f.gatheredAt_ = f.position_;
  const auto* bytes = static_cast<const std::uint8_t*>(in);
  if (f.used_ + n <= f.chunk_.size()) {
    std::memcpy(f.chunk_.data() + f.used_, bytes, static_cast<std::size_t>(n));
    f.used_ += static_cast<std::size_t>(n);
  } else {
    // More than the chunk holds: what was gathered goes first, then this.
    if (!f.Flush()) return -1;
    try {
      f.out_.WriteAt(f.position_, bytes, static_cast<std::size_t>(n));
    } catch (...) {
      f.writeFailed_ = true;
      return -1;
    }
  }
  // A seek past the end before this write leaves a gap, which reads as zeros.
  f.position_ += n;
  f.size_ = std::max(f.size_, f.position_);
  return count;
}

toff_t TiffFileOutput::Seek(thandle_t handle, toff_t offset, int whence) {
  auto& f = *static_cast<TiffFileOutput*>(handle);
  const auto target = TiffSeekTarget(f.position_, f.size_, offset, whence,
                                     static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  if (!target) return static_cast<toff_t>(-1);
  f.position_ = *target;
  return *target;
}

toff_t TiffFileOutput::Size(thandle_t handle) { return static_cast<TiffFileOutput*>(handle)->size_; }

}  // namespace punctara
