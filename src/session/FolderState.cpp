// The session's state file: key=value lines, unknown keys kept as they stand.
#include "session/FolderState.h"

#include <unistd.h>
#include <array>
#include <cerrno>

#include "common/FileDescriptor.h"
#include "common/SafeFile.h"
#include "session/FolderPlaces.h"
#include "textio/IoErrorCodes.h"

namespace punctara {

namespace {

// Holds no '=', so ParseFolderState passes over it like any other line that is not key=value; the
// parser does not check that it is there.
constexpr std::string_view kFirstLine = "punctara-folder 1";
constexpr std::string_view kLast = "last";
constexpr std::string_view kVisited = "visited";
// Indexed by the numeric value of MarkerClass, so the order here must follow that enumeration.
constexpr std::array<std::string_view, kClassCount> kNameKeys = {"name.R", "name.G", "name.B", "name.K"};
// A state file is small; anything far larger is none of ours.
constexpr std::size_t kLongestState = std::size_t{64} << 20;

bool OwnKey(std::string_view key) {
  if (key == kLast || key == kVisited) return true;
  for (const std::string_view k : kNameKeys)
    if (key == k) return true;
  return false;
}

// A line feed would split the value into two lines, and the parser strips a carriage return at a
// line's end, so neither would survive being read back.
bool Storable(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

void AddLine(std::string& text, std::string_view key, std::string_view value) {
  text += key;
  text += '=';
  text += value;
  text += '\n';
}

}  // namespace

std::string FolderState::Setting(std::string_view key) const {
  for (const auto& [k, v] : Other)
    if (k == key) return v;
  return {};
}

bool FolderState::SetSetting(std::string_view key, std::string value) {
  // A key holding '=' would read back differently, because the parser splits at the first one: key
  // "a=b" with value "c" would return as key "a" with value "b=c". In a value '=' does no harm.
  if (key.empty() || OwnKey(key) || key.find('=') != std::string_view::npos || !Storable(key) || !Storable(value) ||
      key == kFirstLine)
    return false;
  for (auto it = Other.begin(); it != Other.end(); ++it) {
    if (it->first != key) continue;
    if (value.empty()) {
      // Erasing invalidates the iterator, which is fine only because the function returns without
      // advancing it.
      Other.erase(it);
    } else {
      it->second = std::move(value);
    }
    return true;
  }
  // Removing a key that is not there succeeds and changes nothing.
  if (!value.empty()) Other.emplace_back(std::string(key), std::move(value));
  return true;
}

std::string FolderStateText(const FolderState& state) {
  std::string text(kFirstLine);
  text += '\n';
  if (!state.Last.empty() && Storable(state.Last)) AddLine(text, kLast, state.Last);
  for (int c = 0; c < kClassCount; ++c) {
    const std::string& name = state.Names.Given(static_cast<MarkerClass>(c));
    if (!name.empty()) AddLine(text, kNameKeys[static_cast<std::size_t>(c)], name);
  }
  for (const auto& [key, value] : state.Other) AddLine(text, key, value);
  // Visited is a sorted set, so equal states give the same text whatever the order of the visits.
  for (const std::string& picture : state.Visited)
    if (Storable(picture)) AddLine(text, kVisited, picture);
  return text;
}

FolderState ParseFolderState(std::string_view text) {
  FolderState state;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a final line feed, end is npos and substr takes the rest, so an unfinished last line
    // is still read.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Accepts files whose lines were turned into CR LF by an editor.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    if (key == kLast) {
      state.Last = value;
    } else if (key == kVisited) {
      if (!value.empty()) state.Visited.emplace(value);
    } else if (OwnKey(key)) {
      for (int c = 0; c < kClassCount; ++c)
        if (key == kNameKeys[static_cast<std::size_t>(c)])
          state.Names.Set(static_cast<MarkerClass>(c), std::string(value));
    } else {
      // Goes through SetSetting, so a repeated key keeps its first position but takes the later
      // value, and a line with an empty value removes the key.
      state.SetSetting(key, std::string(value));
    }
  }
  return state;
}

FolderState ReadFolderState(const std::string& path) {
  const int fd = OpenSessionFileToRead(path);
  if (fd < 0) {
    // A folder opened for the first time has no state file, which is no error.
    if (errno == ENOENT) return {};
    throw IoErrorFromErrno(errno, path);
  }
  // Owns the descriptor from here on, so the throws below do not leak it.
  FileDescriptor file(fd);
  std::string text;
  std::array<char, 16384> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoErrorFromErrno(errno, path);
    }
    if (n == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
    // Checked after each block, so the text exceeds the limit of 67108864 bytes by at most one
    // buffer before reading stops.
    if (text.size() > kLongestState) throw IoErrorFromErrno(EFBIG, path);
  }
  return ParseFolderState(text);
}

void WriteFolderState(const std::string& path, const FolderState& state) {
  const std::string text = FolderStateText(state);
  SafeFile file(FileWait::Refused);
  if (const int err = file.Open(path)) throw IoErrorFromErrno(err, path);
  // A failed write is aborted before the throw, so Commit is reached only with the whole text
  // written.
  if (const int err = file.Write(text.data(), text.size())) {
    file.Abort();
    throw IoErrorFromErrno(err, path);
  }
  if (const int err = file.Commit()) throw IoErrorFromErrno(err, path);
}

}  // namespace punctara
