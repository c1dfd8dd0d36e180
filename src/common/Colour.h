// The colour value every layer passes around: a pixel, a class colour, a
// background.
#pragma once

#include <cstdint>

namespace punctara {

// A colour value laid out 0x00BBGGRR, red in the low byte.
using Colour = std::uint32_t;

}  // namespace punctara
