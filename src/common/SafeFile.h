// Writes a file so that a failure never destroys the file it replaces: the bytes
// go to a temporary file beside the target, which is renamed over the target
// only once everything has been written.
#pragma once

#include <cstddef>
#include <string>

namespace punctara {

class SafeFile {
 public:
  SafeFile() = default;
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;
  ~SafeFile();  // an uncommitted file is removed

  // Checks that the target can be created or replaced and opens the temporary
  // file. Returns 0 or the errno of the failure (EACCES for a read-only
  // target, ENOENT for a missing folder, ...). Nothing is touched on failure.
  int Open(const std::string& target);
  // Appends bytes. Returns 0 or the errno of the failure (ENOSPC, ...).
  int Write(const void* data, std::size_t size);
  // Closes and renames the temporary file over the target.
  // Returns 0 or the errno of the failure; on failure the target is unchanged.
  int Commit();
  // Drops the temporary file; the target stays as it was.
  void Abort();

  // Test seam: when set, Write fails with this errno once this many bytes
  // have been written (simulates a full disk where no small file system exists).
  void FailWritesAfter(std::size_t bytes, int error) { failAfter_ = bytes; failError_ = error; }

 private:
  int fd_ = -1;
  std::string target_;
  std::string temp_;
  std::size_t written_ = 0;
  std::size_t failAfter_ = static_cast<std::size_t>(-1);
  int failError_ = 0;
};

}  // namespace punctara
