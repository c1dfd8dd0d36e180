// Folders of small pictures and marker files for the session's tests, and a
// folder that cannot be written even by root.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "image/ImageFiles.h"
#include "image/Picture.h"
#include "support/PatternPicture.h"
#include "support/TestFiles.h"

namespace punctara::test {

// A picture file of `width` x `height` in the format its name picks.
inline void MakePicture(const std::string& path, std::int32_t width = 40, std::int32_t height = 30) {
  Picture picture;
  picture.Assign(PatternPicture(width, height));
  SaveImageFile(path, picture, {});
}

inline const char kHeader[] = "; Color   X   Y\r\n";

// Makes `folder` unwritable while the object lives: its mode for an ordinary
// user, the immutable flag for root, whom modes do not stop.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const std::string& folder) : folder_(folder) {
    ::chmod(folder_.c_str(), 0555);
    if (::access(folder_.c_str(), W_OK) == 0) SetImmutable(true);
  }
  ~UnwritableFolder() {
    if (immutable_) SetImmutable(false);
    ::chmod(folder_.c_str(), 0755);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  // Whether the folder really cannot be written here.
  bool Holds() const { return ::access(folder_.c_str(), W_OK) != 0; }

 private:
  void SetImmutable(bool on) {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
    }
    ::close(fd);
  }
  std::string folder_;
  bool immutable_ = false;
};

}  // namespace punctara::test
