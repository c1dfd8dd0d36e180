// Where a session's files go, and how they are opened for reading.
#include "session/FolderPlaces.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "session/FolderListing.h"

namespace punctara {

namespace {

// Settles where a session's marker, state and lock files live: in the folder itself, or in a keyed
// folder under the user's state root when the folder cannot be written. The constructor makes that
// choice once and the paths handed out follow it. Reading looks in the chosen place first and then
// in the other. PrepareWriteFolder has to come before the first write, because nothing else here
// creates the state folder.
constexpr std::size_t kKeyNameLength = 80;

// lstat looks at the link itself, so even a dangling link counts as existing;
// OpenSessionFileToRead then refuses it.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace

std::string StateRoot() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
    return std::string(state) + "/punctara";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = ::getpwuid(::geteuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return {};
  return std::string(home) + "/.local/state/punctara";
}

// "/a/b" and "/a_b" both read "_a_b"; the hash after it tells them apart. Files are found again by
// this key, so changing how it is made would lose sight of those already kept.
std::string FolderKey(std::string_view absoluteFolder) {
  std::string name;
  for (const char c : absoluteFolder) {
    if (name.size() >= kKeyNameLength) break;
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    name += plain ? c : '_';
  }
  // FNV-1a over the whole path: the readable part alone could be shared.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : absoluteFolder) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  name += '-';
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 0xF];
  return name;
}

// Resolving links gives a folder one name, and so one key, by whichever route it was opened.
std::string AbsoluteFolder(const std::string& folder) {
  if (char* resolved = ::realpath(folder.c_str(), nullptr)) {
    std::string name(resolved);
    std::free(resolved);
    return name;
  }
  if (!folder.empty() && folder[0] == '/') return folder;
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return folder;
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  return Join(cwd, folder);
}

FolderPlaces::FolderPlaces(std::string folder, std::string stateRoot) : folder_(AbsoluteFolder(folder)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  if (!stateRoot.empty()) stateFolder_ = stateRoot + "/folders/" + FolderKey(folder_);
  // A folder the user may not write, or on a read-only file system.
  inStateFolder_ = ::access(folder_.c_str(), W_OK | X_OK) != 0 && !stateFolder_.empty();
}

std::string FolderPlaces::MarkerFileToWrite(std::string_view picture) const {
  return Join(WriteFolder(), MarkerFileNameOf(picture));
}

std::optional<std::string> FolderPlaces::FileToRead(std::string_view name) const {
  const std::string written = Join(WriteFolder(), name);
  if (Exists(written)) return written;
  if (stateFolder_.empty()) return std::nullopt;
  // A folder that has become writable since may still have its files in the state folder, and the
  // reverse.
  const std::string other = Join(inStateFolder_ ? folder_ : stateFolder_, name);
  if (Exists(other)) return other;
  return std::nullopt;
}

std::optional<std::string> FolderPlaces::MarkerFileToRead(std::string_view picture) const {
  return FileToRead(MarkerFileNameOf(picture));
}

std::string FolderPlaces::StateFileToWrite() const { return Join(WriteFolder(), kFolderStateName); }

std::optional<std::string> FolderPlaces::StateFileToRead() const { return FileToRead(kFolderStateName); }

std::string FolderPlaces::LockFile() const { return Join(WriteFolder(), kFolderLockName); }

int FolderPlaces::PrepareWriteFolder() const {
  if (!inStateFolder_) return 0;
  // Makes each parent in turn: "/s/folders/k" gives "/s", "/s/folders", then the whole path when
  // find returns npos. Starting at 1 skips the root.
  for (std::size_t slash = stateFolder_.find('/', 1);; slash = stateFolder_.find('/', slash + 1)) {
    const std::string part = stateFolder_.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  return 0;
}

int OpenSessionFileToRead(const std::string& path) {
  // O_NONBLOCK keeps the open itself from waiting on a FIFO, before fstat can refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;  // a FIFO or device could make the read wait for ever
  } else {
    return fd;
  }
  ::close(fd);
  // close may change errno, so the reason is put back after it.
  errno = err;
  return -1;
}

}  // namespace punctara
