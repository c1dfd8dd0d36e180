// Where a session keeps its files: beside the pictures when the folder can be
// written, else in a folder of its own under the user's state folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace punctara {

// $XDG_STATE_HOME/punctara, or ~/.local/state/punctara when it is unset or
// not an absolute path; empty when neither can be found.
std::string StateRoot();

// The state folder's key for a folder: its absolute path with every character
// outside [A-Za-z0-9._-] turned into '_', cut to 80 characters, then '-' and
// 16 hex digits of a hash of the whole path, so two folders never share a key
// and a person can still tell whose it is.
std::string FolderKey(std::string_view absoluteFolder);

// The folder's absolute name with links and "." and ".." resolved, so the
// window and the batch tool find the same state folder for it; the name as
// given, made absolute, when it cannot be resolved.
std::string AbsoluteFolder(const std::string& folder);

class FolderPlaces {
 public:
  // `folder` as AbsoluteFolder makes it; `stateRoot` as StateRoot() gives
  // (tests pass their own).
  // Decides once whether the folder can be written (a file can be created in
  // it); nothing is created yet.
  FolderPlaces(std::string folder, std::string stateRoot);

  const std::string& Folder() const { return folder_; }
  // <stateRoot>/folders/<FolderKey(folder)>.
  const std::string& StateFolder() const { return stateFolder_; }
  // Whether the session's files go to the state folder because the folder
  // cannot be written.
  bool InStateFolder() const { return inStateFolder_; }
  // The folder the session writes its files into (made on first use when it
  // is the state folder).
  const std::string& WriteFolder() const { return inStateFolder_ ? stateFolder_ : folder_; }

  // The full name a picture's markers are written to.
  std::string MarkerFileToWrite(std::string_view picture) const;
  // The full name a picture's markers are read from, or nothing when neither
  // place holds one. The place written to wins; the other place is read only
  // when the place written to holds none (a folder that was read-only last
  // time and is writable now, or the reverse). Neither file is ever deleted.
  std::optional<std::string> MarkerFileToRead(std::string_view picture) const;
  // The same rule for the session's state file.
  std::string StateFileToWrite() const;
  std::optional<std::string> StateFileToRead() const;
  // The lock file, in the place written to.
  std::string LockFile() const;
  // Makes the state folder (0700, with its parents) when it is the place
  // written to. Returns 0 or the errno.
  int PrepareWriteFolder() const;

 private:
  // The file `name` of the session where it is written, or else where the
  // other place keeps one; none when neither has it.
  std::optional<std::string> FileToRead(std::string_view name) const;

  std::string folder_;
  std::string stateFolder_;
  bool inStateFolder_ = false;
};

// Opens a file of the session for reading without following a link planted
// in its place and without waiting on a FIFO: -1 with errno set (ELOOP for a
// link, EINVAL for what is not a regular file).
int OpenSessionFileToRead(const std::string& path);

}  // namespace punctara
