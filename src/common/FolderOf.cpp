// Splits the folder part off a file name.
#include "common/FolderOf.h"

namespace punctara {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace punctara
