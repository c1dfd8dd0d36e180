// The extension key of a file name: how the image commands tell BMP from JPEG.
#pragma once

#include <string>

namespace punctara {

// The characters from the last '.' that comes after the last '/', '\' or ':'
// of the name to its end, dot included, or "" when there is no such dot;
// ASCII upper case (only a-z change).
std::string ExtensionKey(const std::string& name);

}  // namespace punctara
