// Owns an open file descriptor so that every way out of a read closes it.
#pragma once

#include <unistd.h>
#include <cerrno>

namespace punctara {

class FileDescriptor {
 public:
  // Takes `fd`, which may be negative when the open failed.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Fd() const { return fd_; }
  // Hands the descriptor on without closing it.
  void Release() { fd_ = -1; }
  // Closes now, for a caller that reports a failed close. Returns 0 or its errno.
  int Close() {
    const int result = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

}  // namespace punctara
