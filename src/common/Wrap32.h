// Wrapping 32-bit arithmetic for stored coordinates.
#pragma once

#include <cstdint>

namespace punctara {

// Stored coordinates are 32-bit; a result that may leave that range (a huge
// typed size, a drag far off the image) wraps as 32-bit arithmetic would,
// which keeps every centre exact when the size changes back.
constexpr std::int32_t Wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace punctara
