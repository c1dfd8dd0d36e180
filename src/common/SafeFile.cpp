#include "common/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace punctara {

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A hidden name beside the target, short enough that a target name of the
// longest length the file system allows still leaves room for the suffix.
std::string TempPatternFor(const std::string& target) {
  const auto slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + base.substr(0, 200) + ".XXXXXX";
}

}  // namespace

SafeFile::~SafeFile() { Abort(); }

int SafeFile::Open(const std::string& target) {
  Abort();
  if (target.empty()) return ENOENT;
  // The target itself must be writable (or creatable): a read-only file is
  // refused exactly as creating it in place would be, before anything is written.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (::access(target.c_str(), W_OK) != 0) return errno;
  } else if (errno != ENOENT) {
    return errno;
  }
  const std::string folder = FolderOf(target);
  if (::access(folder.c_str(), W_OK) != 0) return errno;

  std::string name = TempPatternFor(target);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return errno;
  // mkstemp creates 0600; give the file the mode a plain create would give it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, st.st_mode ? (st.st_mode & 07777) : (0666 & ~mask));
  fd_ = fd;
  target_ = target;
  temp_ = name;
  written_ = 0;
  return 0;
}

int SafeFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return EBADF;
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    std::size_t chunk = size;
    if (written_ + chunk > failAfter_) {
      if (written_ >= failAfter_) return failError_;
      chunk = failAfter_ - written_;
    }
    const ssize_t n = ::write(fd_, p, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::size_t>(n);
  }
  return 0;
}

int SafeFile::Commit() {
  if (fd_ < 0) return EBADF;
  // No fsync: it would double the time of a large save, and a rename over
  // the target is already ordered after the data on the file systems we use.
  int result = 0;
  if (::close(fd_) != 0) result = errno;
  fd_ = -1;
  if (result == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) result = errno;
  if (result != 0) {
    ::unlink(temp_.c_str());
  }
  temp_.clear();
  return result;
}

void SafeFile::Abort() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace punctara
