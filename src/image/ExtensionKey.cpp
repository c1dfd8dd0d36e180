// Extension key of a file name.
#include "image/ExtensionKey.h"

namespace punctara {

std::string ExtensionKey(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  const std::size_t separator = name.find_last_of("/\\:");
  // A dot before the last separator belongs to a folder: in "scans.old/cell" the dot at 5 precedes
  // the slash at 9, giving no key.
  if (separator != std::string::npos && separator > dot) return {};
  std::string key = name.substr(dot);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace punctara
