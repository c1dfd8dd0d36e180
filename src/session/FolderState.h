// The session's own state, kept in a small text file in the folder so that a
// copy of the folder carried to another machine keeps it: the picture open
// last, the pictures visited, the class names, and display choices.
//
// The file is UTF-8 lines of key=value, LF-ended, the first line
// "punctara-folder 1". Keys: "last" (a picture's name relative to the
// folder), "visited" (one line per visited picture), "name.R", "name.G",
// "name.B", "name.K" (the class names); any other key is kept as it stands,
// in its order, for the choices other parts of the program keep there.
// Values run to the line's end; a name holding a line break cannot be stored
// (class names never do; picture names that do are not remembered).
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ClassNames.h"

namespace punctara {

struct FolderState {
  std::string Last;
  std::set<std::string> Visited;
  ClassNames Names;
  // Keys this program does not read itself, in file order.
  std::vector<std::pair<std::string, std::string>> Other;

  // The value of another key, or empty.
  std::string Setting(std::string_view key) const;
  // Sets another key (adds it at the end when new); an empty value removes it.
  // Keys of the state's own fields and keys holding '=' or a line break are
  // refused (false).
  bool SetSetting(std::string_view key, std::string value);
  bool operator==(const FolderState&) const = default;
};

// The file's text for the state.
std::string FolderStateText(const FolderState& state);
// The state the text holds; lines that are not key=value, and class names
// ClassNameProblem refuses, are left out, never failing.
FolderState ParseFolderState(std::string_view text);

// Reads the file (without following a link in its place); a missing file
// gives an empty state. Throws IoError when it exists but cannot be read.
FolderState ReadFolderState(const std::string& path);
// Writes it through the safe write. Throws IoError.
void WriteFolderState(const std::string& path, const FolderState& state);

}  // namespace punctara
