#include "recovery/RecoveryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/Error.h"
#include "common/SafeFile.h"
#include "textio/MarkerTextFile.h"

namespace punctara {

namespace {

constexpr char kIndexName[] = "index";
constexpr char kLockName[] = "index.lock";

std::string ErrnoText(int err) { return std::strerror(err); }

// Creates the folder and its missing parents; the store is private (0700).
int MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Holds the store's lock file locked for as long as it lives.
class IndexLock {
 public:
  IndexLock(const std::string& folder, bool exclusive) {
    fd_ = ::open((folder + "/" + kLockName).c_str(), (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
      if (errno != EINTR) {
        error_ = errno;
        break;
      }
    }
  }
  ~IndexLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  IndexLock(const IndexLock&) = delete;
  IndexLock& operator=(const IndexLock&) = delete;
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

std::string ReadWhole(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return text;
}

int WriteWhole(const std::string& path, const std::string& text) {
  SafeFile file;
  if (const int err = file.Open(path)) return err;
  if (const int err = file.Write(text.data(), text.size())) return err;
  return file.Commit();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string RecoveryFolderFor(const char* xdgStateHome, const char* home) {
  if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/punctara";
  if (home && home[0] != '\0') return std::string(home) + "/.local/state/punctara";
  return {};
}

std::string DefaultRecoveryFolder() { return RecoveryFolderFor(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

std::string RecoveryStore::Write(const KeptSet& set, std::span<const Marker> markers) {
  if (folder_.empty()) return "no home folder";
  if (const int err = MakeFolders(folder_)) return folder_ + ": " + ErrnoText(err);
  try {
    SafeFile file;
    WriteMarkerTextFile(PathOf(set), markers, file);
  } catch (const Error& e) {
    return PathOf(set) + ": " + e.what();
  }

  const IndexLock lock(folder_, true);
  if (lock.Error()) return folder_ + "/" + kLockName + ": " + ErrnoText(lock.Error());
  const std::string indexPath = folder_ + "/" + kIndexName;
  std::vector<KeptSet> sets = ParseIndex(ReadWhole(indexPath));
  std::erase_if(sets, [&set](const KeptSet& s) { return s.File == set.File; });
  sets.push_back(set);
  const std::vector<KeptSet> dropped = PruneSets(sets, set.Time, kKeptSets, kMaxAgeSeconds);
  if (const int err = WriteWhole(indexPath, FormatIndex(sets))) return indexPath + ": " + ErrnoText(err);
  for (const KeptSet& old : dropped) ::unlink(PathOf(old).c_str());
  return {};
}

std::vector<KeptSet> RecoveryStore::List() const {
  std::vector<KeptSet> sets;
  if (folder_.empty()) return sets;
  {
    const IndexLock lock(folder_, false);
    sets = ParseIndex(ReadWhole(folder_ + "/" + kIndexName));
  }
  std::erase_if(sets, [this](const KeptSet& s) { return !Exists(PathOf(s)); });
  SortNewestFirst(sets);
  return sets;
}

}  // namespace punctara
