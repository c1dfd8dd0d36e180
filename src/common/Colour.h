// The colour value every layer passes around: a pixel, a class colour, a
// background.
#pragma once

#include <cstdint>

namespace punctara {

// A colour value laid out 0x00BBGGRR, red in the low byte.
using Colour = std::uint32_t;

// The one place that knows the layout: packing three channels and taking them apart.
constexpr Colour ColourOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Colour{red} | Colour{green} << 8 | Colour{blue} << 16;
}
constexpr std::uint8_t RedOf(Colour colour) { return static_cast<std::uint8_t>(colour); }
constexpr std::uint8_t GreenOf(Colour colour) { return static_cast<std::uint8_t>(colour >> 8); }
constexpr std::uint8_t BlueOf(Colour colour) { return static_cast<std::uint8_t>(colour >> 16); }

}  // namespace punctara
