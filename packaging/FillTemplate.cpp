// Fills a packaging template at build time: @IMAGE_MIME_TYPES@ and
// @IMAGE_FORMAT_NAMES@ from the picture format table, and each NAME=VALUE
// given on the command line for @NAME@, so the desktop entry, the manual
// pages and the package description cannot drift from what the program reads.
//
// Usage: punctara_fill_template TEMPLATE OUTPUT [NAME=VALUE...]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "image/ImageFormat.h"

namespace {

std::string Filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string placeholder = '@' + name + '@';
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
      text.replace(at, placeholder.size(), value);
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: " << argv[0] << " TEMPLATE OUTPUT [NAME=VALUE...]\n";
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> values{
      {"IMAGE_MIME_TYPES", punctara::ReadableMimeTypes()},
      {"IMAGE_FORMAT_NAMES", punctara::FormatNamesForPeople()},
  };
  for (int i = 3; i < argc; ++i) {
    const std::string pair = argv[i];
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos) {
      std::cerr << argv[0] << ": '" << pair << "' is no NAME=VALUE\n";
      return 2;
    }
    values.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << argv[0] << ": cannot read " << argv[1] << '\n';
    return 1;
  }
  const std::string filled = Filled(text.str(), values);
  // A placeholder left over is a name the template and the build disagree on.
  for (std::size_t at = filled.find('@'); at != std::string::npos; at = filled.find('@', at + 1)) {
    std::size_t end = at + 1;
    while (end < filled.size() && ((filled[end] >= 'A' && filled[end] <= 'Z') || filled[end] == '_')) ++end;
    if (end > at + 1 && end < filled.size() && filled[end] == '@') {
      std::cerr << argv[0] << ": " << argv[1] << " holds " << filled.substr(at, end + 1 - at)
                << ", which is not given\n";
      return 1;
    }
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << filled;
  out.close();
  if (!out) {
    std::cerr << argv[0] << ": cannot write " << argv[2] << '\n';
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
