#include "common/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <limits>
#include <string_view>
#include <vector>

#include "common/FolderOf.h"

namespace punctara {

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
constexpr int kTempAttempts = 100;
// What marks a hidden temporary file as ours: ".<target name><tag><random>".
constexpr std::string_view kTempTag = ".punctara-";
constexpr std::size_t kRandomLength = 8;
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// A temporary file of ours untouched for this long belongs to no running
// save: a live one is written to far more often than that.
constexpr std::time_t kStaleSeconds = 60;

bool CanWrite(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

// True when a new file may be renamed over `file` in its folder: the folder
// is writable and, if sticky (/tmp), the file or the folder is ours.
bool CanReplaceIn(const std::string& folder, const struct ::stat& file) {
  struct stat st {};
  if (!CanWrite(folder) || ::stat(folder.c_str(), &st) != 0) return false;
  const uid_t me = ::geteuid();
  return !(st.st_mode & S_ISVTX) || me == 0 || file.st_uid == me || st.st_uid == me;
}

// The kernel's protected_symlinks rule, applied whatever the system's
// setting: a link in a sticky folder that anyone may write is followed only
// when it belongs to the folder's owner or to us. Another user's link there
// may point a more privileged saver at a file of its own.
bool MayFollow(const std::string& link, const struct ::stat& linkInfo) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return true;  // the link's own lookup will fail
  const bool open = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !open || linkInfo.st_uid == folder.st_uid || linkInfo.st_uid == ::geteuid();
}

// Follows symbolic links from `path` to the name of what they finally point
// to, which need not exist (a dangling link names the file to create).
// Returns 0 or the errno of the failure (ELOOP for a cycle).
int FinalName(std::string path, std::string& final) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      final = path;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      final = path;
      return 0;
    }
    if (!MayFollow(path, st)) return EACCES;
    std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= text.size()) return ENAMETOOLONG;  // the link changed meanwhile
    const std::string target(text.data(), static_cast<std::size_t>(n));
    path = !target.empty() && target[0] == '/' ? target : FolderOf(path) + "/" + target;
  }
  return ELOOP;
}

// A hidden name beside the target with a random suffix, short enough that a
// target name of the longest length the file system allows leaves room for it.
std::string TempNameFor(const std::string& target) {
  const auto slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::uint8_t random[kRandomLength] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // No entropy yet: the clock and the process differ enough, and O_EXCL
    // guards against a clash anyway.
    const auto seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u ^
                      static_cast<std::uint64_t>(::clock()) ^ reinterpret_cast<std::uintptr_t>(&random);
    for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<std::uint8_t>(seed >> (i * 8));
  }
  std::string suffix;
  for (std::uint8_t r : random) suffix += kDigits[r % (sizeof kDigits - 1)];
  return folder + "." + base.substr(0, 200) + std::string(kTempTag) + suffix;
}

// True for a name TempNameFor makes.
bool IsTemporaryName(std::string_view name) {
  if (name.size() < 1 + kTempTag.size() + kRandomLength || name[0] != '.') return false;
  const std::string_view random = name.substr(name.size() - kRandomLength);
  return name.substr(name.size() - kRandomLength - kTempTag.size(), kTempTag.size()) == kTempTag &&
         random.find_first_not_of(std::string_view(kDigits, sizeof kDigits - 1)) == std::string_view::npos;
}

// Removes the temporary files that killed saves of ours left in `folder`:
// regular files of our name pattern, owned by us, untouched for a while (a
// save in progress elsewhere keeps writing to its own). Anything else, and
// anything that cannot be looked at, is left alone.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || now - st.st_mtime < kStaleSeconds) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Reads one extended attribute of `path` into `value`; false with errno set.
bool ReadAttribute(const std::string& path, const char* name, std::vector<char>& value) {
  for (;;) {
    const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
}

// Gives the file open as `to` every extended attribute of `from`, the access
// ACL (system.posix_acl_access) among them, so that the replacement grants
// exactly what the old file granted. File capabilities are left behind, as a
// write into the old file would have cleared them. Returns 0 or the errno of
// an attribute that could not be copied.
int CopyAttributes(const std::string& from, int to) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? 0 : errno;
    if (size == 0) return 0;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t n = ::listxattr(from.c_str(), names.data(), names.size());
    if (n >= 0) {
      names.resize(static_cast<std::size_t>(n));
      break;
    }
    if (errno != ERANGE) return errno;
  }
  std::vector<char> value, present;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    if (std::string_view(name) == "security.capability") continue;
    if (!ReadAttribute(from, name, value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return errno;
    }
    // A label the folder already gave the new file need not be set again,
    // which a confined process may not be allowed to do.
    present.resize(value.size() + 1);
    const ssize_t n = ::fgetxattr(to, name, present.data(), present.size());
    if (n == static_cast<ssize_t>(value.size()) && std::memcmp(present.data(), value.data(), value.size()) == 0)
      continue;
    if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0) return errno;
  }
  return 0;
}

// Writes to a pipe or socket whose reader has gone fail with EPIPE instead of
// ending the process with SIGPIPE; the signal raised meanwhile is consumed.
ssize_t WriteWithoutSigpipe(int fd, const void* data, std::size_t size) {
  sigset_t pipeSignal, previous, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t n = ::write(fd, data, size);
  const int error = errno;
  // A write that the reader's leaving cuts short returns what it wrote and
  // still raises the signal, so look for it whatever the result.
  sigpending(&pending);
  if (!alreadyPending && sigismember(&pending, SIGPIPE) == 1) {
    const timespec noWait{};
    sigtimedwait(&pipeSignal, nullptr, &noWait);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return n;
}

}  // namespace

SafeFile::~SafeFile() { Abort(); }

int SafeFile::Open(const std::string& target) {
  Abort();
  if (target.empty()) return ENOENT;
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return errno;
    return OpenBeside(target, nullptr);  // a new name
  }
  std::string path = target;
  if (S_ISLNK(st.st_mode)) {
    // Write beside the file the links lead to, so every link stays a link.
    if (const int err = FinalName(target, path)) return err;
    if (::stat(target.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      return OpenBeside(path, nullptr);  // a dangling link: the file it names is made
    }
    // Links the kernel resolves itself (/proc/self/fd/1 -> "pipe:[...]")
    // name no path to write beside: such a target is written through the link.
    struct stat reached {};
    if (::lstat(path.c_str(), &reached) != 0 || reached.st_dev != st.st_dev || reached.st_ino != st.st_ino) {
      if (S_ISDIR(st.st_mode)) return EISDIR;
      if (!CanWrite(target)) return errno;
      return OpenInPlace(target, S_ISREG(st.st_mode));
    }
  }
  if (S_ISDIR(st.st_mode)) return EISDIR;
  // A read-only file is refused as creating it in place would be, before anything is written.
  if (!CanWrite(path)) return errno;
  if (!S_ISREG(st.st_mode) || st.st_nlink > 1 || !CanReplaceIn(FolderOf(path), st)) {
    return OpenInPlace(path, S_ISREG(st.st_mode));
  }
  return OpenBeside(path, &st);
}

int SafeFile::OpenInPlace(const std::string& path, bool regular) {
  // Without O_NONBLOCK the open of a FIFO waits for a reader, and that of a
  // file under another process's lease for the lease to be given up.
  const int noWait = wait_ == FileWait::Refused ? O_NONBLOCK : 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | noWait, 0666);
  if (fd < 0) return errno;
  fd_ = fd;
  inPlace_ = true;
  unnamed_ = false;
  regular_ = regular;
  target_ = path;
  written_ = 0;
  return 0;
}

int SafeFile::OpenUnnamed(const std::string& folder, mode_t mode) const {
  // The file is named later through its /proc/self/fd link, which needs /proc.
  if (namedOnly_ || ::access("/proc/self/fd", X_OK) != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

int SafeFile::OpenBeside(const std::string& target, const struct ::stat* old) {
  // A new file gets 0666 less the umask, as a plain create gives it; a
  // replacement is created private and then given the old file's mode.
  const mode_t createMode = old != nullptr ? 0600 : 0666;
  const std::string folder = FolderOf(target);
  std::string name;
  int fd = OpenUnnamed(folder, createMode);
  if (fd < 0) {
    // A file system or kernel without unnamed files says so in one of these
    // ways; any other failure (EACCES, ENOENT, ...) is the create's own.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    RemoveStaleTemporaries(folder);
    for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
      name = TempNameFor(target);
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, createMode);
      if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
  }
  if (old != nullptr) {
    int err = 0;
    // Owner first: changing it clears the set-user and set-group bits that
    // the mode then puts back. A process that may not give the file away
    // (anyone but root) keeps the group where it belongs to it.
    if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
      if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
        err = errno;
        if (err == EPERM) err = ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0 && errno != EPERM ? errno : 0;
      }
    }
    if (err == 0 && ::fchmod(fd, old->st_mode & 07777) != 0) err = errno;
    // An ACL or attribute that cannot be carried over would change who may
    // do what with the file: then the old file itself is written.
    const bool inPlace = err == 0 && CopyAttributes(target, fd) != 0;
    if (err != 0 || inPlace) {
      ::close(fd);
      if (!name.empty()) ::unlink(name.c_str());
      return inPlace ? OpenInPlace(target, true) : err;
    }
  }
  fd_ = fd;
  inPlace_ = false;
  unnamed_ = name.empty();
  regular_ = true;
  target_ = target;
  temp_ = name;
  written_ = 0;
  return 0;
}

int SafeFile::NameUnnamed() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::string name = TempNameFor(target_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_ = std::move(name);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

ssize_t SafeFile::WriteSome(const void* data, std::size_t size) {
  if (regular_) return ::write(fd_, data, size);
  for (;;) {
    const ssize_t n = WriteWithoutSigpipe(fd_, data, size);
    if (n >= 0 || errno != EAGAIN || wait_ == FileWait::Allowed) return n;
    // Opened without waiting: a reader that takes nothing for this long is
    // not waited for.
    pollfd ready{fd_, POLLOUT, 0};
    const int events = ::poll(&ready, 1, kStallSeconds * 1000);
    if (events == 0) {
      errno = EAGAIN;
      return -1;
    }
    if (events < 0 && errno != EINTR) return -1;
  }
}

std::size_t SafeFile::Allowed(std::size_t size, int& error) const {
  if (written_ + size <= failAfter_) return size;
  if (written_ >= failAfter_) {
    error = failError_;
    return 0;
  }
  return failAfter_ - written_;
}

int SafeFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return EBADF;
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    int error = 0;
    const std::size_t chunk = Allowed(size, error);
    if (chunk == 0) return error;
    const ssize_t n = WriteSome(p, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress and no error: never spin
    p += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::size_t>(n);
  }
  return 0;
}

int SafeFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0) return EBADF;
  if (!regular_) return ESPIPE;
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - size) return EFBIG;
    int error = 0;
    const std::size_t chunk = Allowed(size, error);
    if (chunk == 0) return error;
    const ssize_t n = ::pwrite(fd_, p, chunk, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress and no error: never spin
    p += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::size_t>(n);
  }
  return 0;
}

int SafeFile::Commit() {
  if (fd_ < 0) return EBADF;
  int result = 0;
  // The data reach the disk before the name points at them; a device, FIFO
  // or socket has nothing to flush (EINVAL).
  if (::fdatasync(fd_) != 0 && (regular_ || (errno != EINVAL && errno != EROFS))) result = errno;
  // An unnamed file is given a name only now, so that a save killed before
  // this point leaves nothing behind; the rename follows at once.
  if (result == 0 && unnamed_) result = NameUnnamed();
  // Linux releases the descriptor even when close reports EINTR.
  if (::close(fd_) != 0 && errno != EINTR && result == 0) result = errno;
  fd_ = -1;
  if (!inPlace_) {
    if (result == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) result = errno;
    if (result != 0 && !temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
  }
  unnamed_ = false;
  return result;
}

void SafeFile::Abort() {
  if (fd_ >= 0) {
    ::close(fd_);  // the write has already failed or is being dropped
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  inPlace_ = false;
  unnamed_ = false;
}

}  // namespace punctara
