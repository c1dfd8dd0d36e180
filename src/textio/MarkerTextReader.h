// The reader of marker text: turns a stream of bytes into (class, x, y) per
// marker line, holding only a fixed buffer however long the input or its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "model/MarkerClass.h"

namespace punctara {

// Receives each marker line's class and numbers, in input order.
using MarkerSink = std::function<void(MarkerClass cls, std::int32_t x, std::int32_t y)>;

// Fills `buffer` with up to `capacity` bytes. Returns how many were read,
// 0 at the physical end of the input, or a negative errno on failure.
using ByteSource = std::function<std::ptrdiff_t(char* buffer, std::size_t capacity)>;

// Reads marker text from `source` to its end, calling `sink` once per marker
// line. Throws IoError: 106 for a malformed number (after the sink has seen
// every earlier line, and never that line), or the source's failure.
void ReadMarkerText(const ByteSource& source, const MarkerSink& sink);

}  // namespace punctara
