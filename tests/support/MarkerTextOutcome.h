// What reading a marker text placed and how it ended, for the reader's own
// tests and the hostile ones, with a reading of text held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/Error.h"
#include "support/ChunkedSource.h"

namespace punctara::test {

// One marker as the reader hands it over.
struct Placed {
  MarkerClass cls;
  std::int32_t x, y;
  bool operator==(const Placed&) const = default;
};

inline void PrintTo(const Placed& p, std::ostream* os) {
  *os << ClassLetter(p.cls) << "(" << p.x << ", " << p.y << ")";
}

struct Outcome {
  std::vector<Placed> placed;
  int code = 0;  // 0, or the IoError's code
  std::string message;
};

// Reads `text` handed out at most `chunk` bytes at a time, so that every rule
// is also exercised across the edges of the reader's buffer.
inline Outcome ReadInChunks(const std::string& text, std::size_t chunk) {
  Outcome out;
  const ByteSource source = ChunkedSource(text, chunk);
  try {
    ReadMarkerText(source, [&](MarkerClass c, std::int32_t x, std::int32_t y) { out.placed.push_back({c, x, y}); });
  } catch (const IoError& e) {
    out.code = e.Code();
    out.message = e.what();
  }
  return out;
}

}  // namespace punctara::test
