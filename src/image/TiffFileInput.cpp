// Reads with pread at libtiff's own position. The file is taken as far as it
// goes: one that shrinks while it is read gives short blocks, which libtiff
// reports as damaged data, as it does for a file cut short.
#include "image/TiffFileInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "common/Error.h"
#include "common/FileIo.h"

namespace punctara {

TiffFileInput::TiffFileInput(const std::string& path) : file_(OpenToRead(path, FileWait::Refused)) {
  struct stat st {};
  if (file_.Fd() < 0 || ::fstat(file_.Fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
    throw Error("Cannot open file " + path);
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
}

std::size_t TiffFileInput::ReadStart(std::uint8_t* out, std::size_t size) {
  const std::uint64_t kept = position_;
  position_ = 0;
  const tmsize_t n = Read(this, out, static_cast<tmsize_t>(size));
  position_ = kept;
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

TIFF* TiffFileInput::Open() {
  // "m": no mapping, so the file is read only where libtiff needs it.
  return OpenTiffClient("rm", this,
                        {&Read, &Write, &Seek, &TiffCloseNothing, &Size, &TiffMapNothing, &TiffUnmapNothing}, report_);
}

tmsize_t TiffFileInput::Read(thandle_t handle, void* out, tmsize_t count) {
  auto& f = *static_cast<TiffFileInput*>(handle);
  if (count <= 0) return 0;
  auto* to = static_cast<std::uint8_t*>(out);
  auto left = static_cast<std::size_t>(count);
  std::size_t done = 0;
  while (left > 0 && f.position_ <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    const ssize_t n = ::pread(f.file_.Fd(), to + done, left, static_cast<off_t>(f.position_));
    if (n < 0) {
      if (errno == EINTR) continue;
      f.readFailed_ = true;
      return -1;
    }
    if (n == 0) break;  // the end of the file
    done += static_cast<std::size_t>(n);
    left -= static_cast<std::size_t>(n);
    f.position_ += static_cast<std::uint64_t>(n);
  }
  return static_cast<tmsize_t>(done);
}

tmsize_t TiffFileInput::Write(thandle_t, void*, tmsize_t) { return -1; }

toff_t TiffFileInput::Seek(thandle_t handle, toff_t offset, int whence) {
  auto& f = *static_cast<TiffFileInput*>(handle);
  const auto target = TiffSeekTarget(f.position_, f.size_, offset, whence, std::numeric_limits<std::uint64_t>::max());
  if (!target) return static_cast<toff_t>(-1);
  f.position_ = *target;
  return *target;
}

toff_t TiffFileInput::Size(thandle_t handle) { return static_cast<TiffFileInput*>(handle)->size_; }

}  // namespace punctara
