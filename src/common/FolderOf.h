// The folder part of a file name.
#pragma once

#include <string>

namespace punctara {

// The folder that holds `path`: the text before its last '/', "/" for a file
// in the root, "." for a bare name.
std::string FolderOf(const std::string& path);

}  // namespace punctara
