// Lists a folder's pictures: one pass over its entries, a stat only where
// the entry's kind is not known from the listing itself.
#include "session/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/Error.h"
#include "image/ImageFormat.h"
#include "session/NaturalOrder.h"

namespace punctara {

// Finds a folder's pictures by name and kind. ListFolderPictures tests each name here first, so a
// stat is spent only on names that could count, and sorts what is left. The extension includes its
// dot and is lowered in ASCII only: "IMG.JPG" matches a listed ".jpg", so the format table must
// list lower case. A name whose only dot comes first, such as ".png", is refused.
bool IsSessionPictureName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot);
  for (const ImageFormatEntry& entry : ImageFormats()) {
    if (!entry.Readable) continue;
    for (const std::string_view listed : entry.Extensions) {
      if (listed.size() != extension.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < listed.size() && same; ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        same = c == listed[i];
      }
      if (same) return true;
    }
  }
  return false;
}

std::vector<std::string> ListFolderPictures(const std::string& folder, bool noneIsError) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) throw Error("The folder " + folder + " cannot be read: " + std::strerror(errno));
  std::vector<std::string> pictures;
  const int dirFd = ::dirfd(dir);
  // readdir returns null both at the end and on failure; only errno tells them apart, so it must
  // be zero beforehand.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!IsSessionPictureName(name)) continue;
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      // Flags of 0 follow a link, so its target decides; a dangling link fails here and is left
      // out.
      regular = ::fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) pictures.emplace_back(name);
    // A failed fstatat leaves errno set, which would pass for a readdir error after the last
    // entry.
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) throw Error("The folder " + folder + " cannot be read: " + std::strerror(err));
  if (pictures.empty() && noneIsError)
    throw Error("The folder " + folder + " holds no pictures: no " + FormatNamesForPeople() + " file is in it");
  std::sort(pictures.begin(), pictures.end(),
            [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  return pictures;
}

std::string MarkerFileNameOf(std::string_view picture) {
  std::string name(picture);
  name += kMarkerFileSuffix;
  return name;
}

}  // namespace punctara
