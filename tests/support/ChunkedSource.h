// Hands out a text a few bytes at a time, so reader rules are also exercised
// across the edges of the reader's buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "textio/MarkerTextReader.h"

namespace punctara::test {

// The source reads `text` (which must outlive it) at most `chunk` bytes a call.
inline ByteSource ChunkedSource(const std::string& text, std::size_t chunk) {
  auto pos = std::make_shared<std::size_t>(0);
  return [&text, chunk, pos](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
    const std::size_t n = std::min({capacity, chunk, text.size() - *pos});
    std::memcpy(buffer, text.data() + *pos, n);
    *pos += n;
    return static_cast<std::ptrdiff_t>(n);
  };
}

}  // namespace punctara::test
