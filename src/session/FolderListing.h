// Which files of a folder are the pictures of a folder session, and the name
// of the marker file each one keeps its markers in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace punctara {

// Whether a file of this name is a picture of a session: its extension is one
// that a readable entry of the format table lists (any case). Names without
// such an extension are left out, although Open image would read them as
// JPEG: a folder holds notes, marker files and the like beside its pictures.
bool IsSessionPictureName(std::string_view name);

// The pictures of `folder`: its regular files (a link to one counts; folders,
// devices and FIFOs do not; subfolders are not entered) whose names
// IsSessionPictureName takes, in natural order (NaturalLess), as names
// relative to the folder. Throws Error with the user's message when the
// folder cannot be read or, with `noneIsError`, holds no picture.
std::vector<std::string> ListFolderPictures(const std::string& folder, bool noneIsError = true);

// The marker file of a picture: "<picture file name>.markers.txt", so a.jpg
// and a.png never share one.
std::string MarkerFileNameOf(std::string_view picture);
inline constexpr std::string_view kMarkerFileSuffix = ".markers.txt";

// The session's own state file in the folder.
inline constexpr std::string_view kFolderStateName = ".punctara-folder";
// The lock file a session holds for as long as it runs.
inline constexpr std::string_view kFolderLockName = ".punctara-folder.lock";

}  // namespace punctara
