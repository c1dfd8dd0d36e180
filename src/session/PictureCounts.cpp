// A marker file's counts, read without placing markers.
#include "session/PictureCounts.h"

#include <sys/stat.h>
#include <cerrno>
#include <exception>

#include "common/Error.h"
#include "model/MarkerTable.h"
#include "textio/MarkerTextFile.h"

namespace punctara {

std::uint32_t PictureCounts::Total() const {
  std::uint32_t total = 0;
  for (const std::uint32_t c : Counts) total += c;
  return total;
}

PictureCounts CountMarkerFile(const std::string& path) {
  PictureCounts result;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return result;
  result.HasFile = true;
  std::uint32_t lines = 0;
  try {
    ReadOwnMarkerTextFile(path, [&](MarkerClass cls, std::int32_t, std::int32_t) {
      // The table keeps the first lines up to its capacity; so do the counts.
      if (lines >= MarkerTable::kCapacity) return;
      ++lines;
      ++result.Counts[static_cast<std::size_t>(Ordinal(cls))];
    });
  } catch (const std::exception& e) {
    result.Counts = {};
    result.Failed = true;
    result.Failure = e.what();
  }
  return result;
}

}  // namespace punctara
