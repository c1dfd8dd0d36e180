// Copies rows of 3-byte pixels with their first and third bytes swapped:
// red-green-blue, as PNG and TIFF store them, to the bitmap's blue-green-red
// and back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace punctara {

// Writes `pixels` pixels of `in` to `out` with bytes 0 and 2 of each swapped.
// The two ranges must not overlap.
void CopySwappingRedBlue(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels);

}  // namespace punctara
