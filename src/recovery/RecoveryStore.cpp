// The recovery store's files: set files, the index and their locks, each
// opened relative to the folder it checked, without following links.
#include "recovery/RecoveryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "common/Error.h"
#include "common/FileDescriptor.h"
#include "textio/MarkerTextFile.h"

namespace punctara {

namespace {

constexpr char kIndexName[] = "index";
constexpr char kLockName[] = "index.lock";
constexpr char kLockSuffix[] = ".lock";
constexpr char kTempSuffix[] = ".tmp";
// An index beyond this is not one the store wrote (50 lines of a path each).
constexpr std::size_t kLongestIndex = 4 << 20;
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

std::string ErrnoText(int err) {
  // A planted link fails the open without following it; say what it is.
  if (err == ELOOP) return "a symbolic link where the store keeps a file";
  return std::strerror(err);
}

// Creates the folder and its missing parents; the store is private (0700).
int MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  return 0;
}

// Opens the store's folder, and refuses one that is not the user's own or
// that others can write: whoever can write it could plant links or files
// the store would take for its own.
int OpenFolder(const std::string& folder, bool create, std::string& failure) {
  if (folder.empty()) {
    failure = "no home folder";
    return -1;
  }
  if (create) {
    if (const int err = MakeFolders(folder)) {
      failure = folder + ": " + ErrnoText(err);
      return -1;
    }
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    failure = folder + ": " + ErrnoText(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    failure = folder + ": " + ErrnoText(errno);
  } else if (st.st_uid != ::geteuid()) {
    failure = folder + ": the folder belongs to another user";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    failure = folder + ": others can write to the folder";
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

// Opens a file of the folder that must be a regular file. Returns the
// descriptor, or -1 with `err` set.
int OpenRegular(int folder, const std::string& name, int flags, int& err) {
  const int fd = ::openat(folder, name.c_str(), flags | kOpenFlags, 0600);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;  // a FIFO, device or folder: reading or locking it could wait for ever
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

std::string NotRegular(const std::string& path, int err) {
  if (err == EINVAL) return path + ": not a regular file";
  return path + ": " + ErrnoText(err);
}

// Takes the lock of `fd`, trying again for at most `patience`.
bool TakeLock(int fd, std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Writes `name` in the folder whole or not at all: a temporary file made
// afresh (never one found there) and renamed over the name, which replaces a
// link or anything else found there rather than writing through it.
int ReplaceFile(int folder, const std::string& name, const std::function<int(int fd)>& fill) {
  const std::string temp = name + kTempSuffix;
  // A leftover of a killed write, or something planted there.
  ::unlinkat(folder, temp.c_str(), 0);
  const int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0600);
  if (fd < 0) return errno;
  FileDescriptor file(fd);
  int err = fill(fd);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (const int closed = file.Close(); err == 0) err = closed;
  if (err == 0 && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) err = errno;
  if (err != 0) ::unlinkat(folder, temp.c_str(), 0);
  return err;
}

std::string ReadIndex(int folder) {
  std::string text;
  int err = 0;
  const int fd = OpenRegular(folder, kIndexName, O_RDONLY, err);
  if (fd < 0) return text;
  FileDescriptor file(fd);
  char buffer[16384];
  while (text.size() < kLongestIndex) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return text;
}

bool IsRegular(int folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Whether a running program holds the set. A lock file nobody holds is left
// over from a program that ended without letting go; it is removed.
bool IsHeld(int folder, const std::string& file) {
  const std::string lock = file + kLockSuffix;
  int err = 0;
  const int fd = OpenRegular(folder, lock, O_RDWR, err);
  if (fd < 0) {
    if (err != ENOENT) ::unlinkat(folder, lock.c_str(), 0);
    return false;
  }
  FileDescriptor file_(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return true;
  ::unlinkat(folder, lock.c_str(), 0);
  return false;
}

}  // namespace

std::string RecoveryFolderFor(const char* xdgStateHome, const char* home) {
  if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/punctara";
  if (home && home[0] != '\0') return std::string(home) + "/.local/state/punctara";
  return {};
}

std::string DefaultRecoveryFolder() { return RecoveryFolderFor(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

RecoveryStore::~RecoveryStore() { LetGo(); }

void RecoveryStore::Hold(int folder, const std::string& file) {
  if (held_ >= 0 && heldFile_ == file) return;
  LetGo();
  int err = 0;
  const int fd = OpenRegular(folder, file + kLockSuffix, O_RDWR | O_CREAT, err);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  held_ = fd;
  heldFile_ = file;
}

void RecoveryStore::LetGo() {
  if (held_ < 0) return;
  // Removed while still locked, so no one takes an unlocked leftover for a
  // live set; unlink removes a link, never its target.
  ::unlink((folder_ + "/" + heldFile_ + kLockSuffix).c_str());
  ::close(held_);
  held_ = -1;
  heldFile_.clear();
}

std::string RecoveryStore::Write(const KeptSet& set, std::span<const Marker> markers) {
  std::string failure;
  const FileDescriptor folder(OpenFolder(folder_, true, failure));
  if (folder.Fd() < 0) return failure;
  if (!IsSetFileName(set.File)) return PathOf(set) + ": not a name of a kept set";
  Hold(folder.Fd(), set.File);
  const int err = ReplaceFile(folder.Fd(), set.File, [&markers](int fd) {
    try {
      WriteMarkerText(markers, [fd](const char* data, std::size_t size) { return WriteAll(fd, data, size); });
    } catch (const IoError& e) {
      return e.Code();
    }
    return 0;
  });
  if (err != 0) return PathOf(set) + ": " + ErrnoText(err);
  std::erase_if(waiting_, [&set](const KeptSet& s) { return s.File == set.File; });
  waiting_.push_back(set);
  return EnterWaiting(folder.Fd());
}

std::string RecoveryStore::RetryWaiting() {
  if (waiting_.empty()) return {};
  std::string failure;
  const FileDescriptor folder(OpenFolder(folder_, true, failure));
  if (folder.Fd() < 0) return failure;
  return EnterWaiting(folder.Fd());
}

std::string RecoveryStore::EnterWaiting(int folder) {
  int err = 0;
  const FileDescriptor lock(OpenRegular(folder, kLockName, O_RDWR | O_CREAT, err));
  if (lock.Fd() < 0) return NotRegular(folder_ + "/" + kLockName, err);
  // Another program holds the index: the entries wait for a later try, and
  // the window goes on meanwhile.
  if (!TakeLock(lock.Fd(), kLockPatience)) return {};

  std::vector<KeptSet> sets = ParseIndex(ReadIndex(folder));
  std::uint64_t next = 1;
  for (const KeptSet& s : sets) next = std::max(next, s.Sequence + 1);
  std::set<std::string> written;
  for (KeptSet& entry : waiting_) {
    std::erase_if(sets, [&entry](const KeptSet& s) { return s.File == entry.File; });
    entry.Sequence = next++;
    sets.push_back(entry);
    written.insert(entry.File);
  }
  std::vector<KeptSet> dropped = PruneSets(sets, waiting_.back().Time, kKeptSets, kMaxAgeSeconds);
  // The sets just written and those that running programs are counting on
  // stay whatever their age or place, so no clock and no other window can
  // delete a count that is still going on.
  std::vector<KeptSet> gone;
  for (KeptSet& old : dropped) {
    if (written.contains(old.File) || IsHeld(folder, old.File)) {
      sets.push_back(std::move(old));
    } else {
      gone.push_back(std::move(old));
    }
  }
  SortNewestFirst(sets);
  std::reverse(sets.begin(), sets.end());  // the index lists the oldest write first
  const std::string text = FormatIndex(sets);
  err = ReplaceFile(folder, kIndexName, [&text](int fd) { return WriteAll(fd, text.data(), text.size()); });
  if (err != 0) return folder_ + "/" + kIndexName + ": " + ErrnoText(err);
  for (const KeptSet& old : gone) {
    ::unlinkat(folder, old.File.c_str(), 0);
    // What a write killed half-way left of it.
    ::unlinkat(folder, (old.File + kTempSuffix).c_str(), 0);
  }
  waiting_.clear();
  return {};
}

std::vector<KeptSet> RecoveryStore::List() const {
  std::string failure;
  const FileDescriptor folder(OpenFolder(folder_, false, failure));
  if (folder.Fd() < 0) return {};
  std::vector<KeptSet> sets = ParseIndex(ReadIndex(folder.Fd()));
  std::erase_if(sets, [&folder](const KeptSet& s) { return !IsRegular(folder.Fd(), s.File); });
  SortNewestFirst(sets);
  return sets;
}

}  // namespace punctara
