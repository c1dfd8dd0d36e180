// Reads whole files and writes files through SafeFile.
#include "common/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "common/Error.h"
#include "common/FileDescriptor.h"
#include "common/SafeFile.h"

namespace punctara {

static_assert(kWouldWait == ENXIO, "kWouldWait names ENXIO in the codes users see");

int OpenToRead(const std::string& path, FileWait wait) {
  if (wait == FileWait::Allowed) return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Without O_NONBLOCK a FIFO's open waits for a writer; with it a regular
  // file reads as ever, and what is not one is turned away before any read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    const int error = known ? kWouldWait : errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int OpenWholeFile(const std::string& path, std::uint64_t& size) {
  // Only a regular file is read, so there is never a reason to wait.
  FileDescriptor file(OpenToRead(path, FileWait::Refused));
  struct stat st {};
  if (file.Fd() < 0 || ::fstat(file.Fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
    throw Error("Cannot open file " + path);
  }
  size = static_cast<std::uint64_t>(st.st_size);
  const int fd = file.Fd();
  // The caller owns it from here on.
  file.Release();
  return fd;
}

FileBytes ReadWholeFile(const std::string& path) {
  std::uint64_t size = 0;
  FileDescriptor file(OpenWholeFile(path, size));
  FileBytes bytes;
  const auto expected = static_cast<std::size_t>(size);
  bytes.Data = std::make_unique_for_overwrite<std::uint8_t[]>(expected);
  // Reads what the file held when it was opened; a file that shrinks meanwhile
  // is taken as far as it goes.
  while (bytes.Size < expected) {
    const ssize_t n = ::read(file.Fd(), bytes.Data.get() + bytes.Size, expected - bytes.Size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error("Stream read error");
    }
    if (n == 0) break;
    bytes.Size += static_cast<std::size_t>(n);
  }
  return bytes;
}

SafeFileSeam WaitSeam(FileWait wait) {
  return [wait](SafeFile& file) { file.SetWait(wait); };
}

ImageFileOutput::ImageFileOutput(const std::string& path, const SafeFileSeam& seam)
    : file_(std::make_unique<SafeFile>()) {
  if (seam) seam(*file_);
  if (file_->Open(path) != 0) throw Error("Cannot create file " + path);
}

ImageFileOutput::~ImageFileOutput() = default;

void ImageFileOutput::Write(const void* data, std::size_t size) {
  if (file_->Write(data, size) != 0) {
    file_->Abort();
    throw Error("Stream write error");
  }
}

bool ImageFileOutput::Seekable() const { return file_->Seekable(); }

void ImageFileOutput::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (file_->WriteAt(offset, data, size) != 0) {
    file_->Abort();
    throw Error("Stream write error");
  }
}

void ImageFileOutput::Commit() {
  if (file_->Commit() != 0) throw Error("Stream write error");
}

}  // namespace punctara
