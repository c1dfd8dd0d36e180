// Writes a file so that it keeps its identity and, wherever a name can be
// swapped, a failure never destroys the file it replaces.
//
// A regular file with one link (reached directly or through symbolic links)
// is written to a temporary file beside it, which takes the old file's mode
// and, where the process may, its owner and group, and is renamed over it
// once everything has been written and flushed: a failure leaves the old
// file as it was. A new name is made the same way. A device, FIFO, socket, a
// file with several hard links, or a writable file in a folder where it
// cannot be replaced (not writable, or sticky and not ours) is written in
// place (opened, emptied, written), since a rename would change what the
// name is or is refused; a failure there leaves what was written.
//
// The replacement takes the old file's ACL and extended attributes too; where
// they cannot be copied the file is written in place, so that no access the
// owner granted or withheld changes. The new file is an unnamed one where the
// file system allows it, so a process killed mid-write leaves nothing; it
// gets a name only just before the rename. Elsewhere it is a hidden file of a
// recognisable name, and the next save into that folder removes such files
// that a killed save of ours left.
//
// A symbolic link in a sticky folder that anyone may write (/tmp) is followed
// only when it belongs to the folder's owner or to us: anyone else's link
// there may be a trap set for a more privileged user, so it is refused with
// EACCES, as the kernel's protected_symlinks rule refuses it.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/FileWait.h"

namespace punctara {

class SafeFile {
 public:
  explicit SafeFile(FileWait wait = FileWait::Allowed) : wait_(wait) {}
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;
  ~SafeFile();  // as Abort

  // Checks that the target can be created or replaced and opens the file to
  // write. Returns 0 or the errno of the failure (EACCES for a read-only
  // target, ENOENT for a missing folder, kWouldWait for a FIFO without a
  // reader when waiting is refused, ...). Nothing is touched on failure.
  int Open(const std::string& target);
  // Appends bytes. Returns 0 or the errno of the failure (ENOSPC, ...).
  int Write(const void* data, std::size_t size);
  // Writes bytes at `offset` from the start of the file, which may lie before
  // what was written (to patch a header) or past it (the gap reads as zeros),
  // without moving where Write appends. Only a regular file (Seekable) takes
  // it; anything else fails with ESPIPE. Returns 0 or the errno of the failure.
  int WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Flushes the file to the disk and closes it; a temporary file is then
  // renamed over the target. Returns 0 or the errno of the first failure; on
  // failure a replaced target is unchanged.
  int Commit();
  // Stops writing: a temporary file is removed and the target stays as it
  // was; a file written in place keeps what it has received.
  void Abort();

  // With FileWait::Refused, nothing waits: a FIFO without a reader is
  // refused at Open, and a FIFO or device that takes no more bytes for
  // kStallSeconds fails the write with EAGAIN.
  void SetWait(FileWait wait) { wait_ = wait; }
  static constexpr int kStallSeconds = 5;
  // True when the file being written is a regular file, which WriteAt can
  // write anywhere in; false for a device, FIFO or socket.
  bool Seekable() const { return fd_ >= 0 && regular_; }

  // Test seam: when set, Write and WriteAt fail with this errno once this
  // many bytes have been written in all (simulates a full disk where no small file system exists).
  void FailWritesAfter(std::size_t bytes, int error) {
    failAfter_ = bytes;
    failError_ = error;
  }
  // Test seam: makes Open use a named temporary file, as on a file system
  // without unnamed ones.
  void UseNamedTemporary() { namedOnly_ = true; }

 private:
  int OpenInPlace(const std::string& path, bool regular);
  int OpenBeside(const std::string& target, const struct ::stat* old);
  // Opens the unnamed temporary file in `folder`; -1 with errno set.
  int OpenUnnamed(const std::string& folder, mode_t mode) const;
  // Gives the unnamed file a hidden name beside the target. Returns 0 or errno.
  int NameUnnamed();
  // One write(2); a FIFO or device written without waiting is given
  // kStallSeconds to take some of the piece.
  ssize_t WriteSome(const void* data, std::size_t size);
  // How much of `size` the test seam lets through, or 0 with `error` set.
  std::size_t Allowed(std::size_t size, int& error) const;

  FileWait wait_;
  int fd_ = -1;
  bool inPlace_ = false;
  bool unnamed_ = false;  // the new file has no name until Commit
  bool namedOnly_ = false;
  bool regular_ = true;  // false for devices, FIFOs and sockets written in place
  std::string target_;
  std::string temp_;
  std::size_t written_ = 0;
  std::size_t failAfter_ = static_cast<std::size_t>(-1);
  int failError_ = 0;
};

}  // namespace punctara
