// One session per folder writes: a lock (flock) on a lock file, held for as
// long as the session runs; a killed process releases it with its files.
#pragma once

#include <string>

namespace punctara {

class FolderLock {
 public:
  // Tries to take the lock of `lockFile` (created 0600 when missing, never
  // through a link). Not held when another process holds it, or when the
  // file cannot be made; Held() tells which.
  explicit FolderLock(const std::string& lockFile);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return fd_ >= 0; }
  // Another session holds the lock (rather than the file failing to open).
  bool HeldElsewhere() const { return elsewhere_; }

 private:
  int fd_ = -1;
  bool elsewhere_ = false;
};

}  // namespace punctara
