// The four marker classes: ordinal, letter and fill colour. A marker's class is
// known only from its fill colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/Colour.h"

namespace punctara {

enum class MarkerClass : std::uint8_t { R = 0, G = 1, B = 2, K = 3 };

inline constexpr int kClassCount = 4;
inline constexpr std::array<Colour, kClassCount> kClassColours = {0x0000FF, 0x008000, 0xFF0000, 0x000000};
inline constexpr std::array<char, kClassCount> kClassLetters = {'R', 'G', 'B', 'K'};

constexpr int Ordinal(MarkerClass c) { return static_cast<int>(c); }
constexpr Colour ClassColour(MarkerClass c) { return kClassColours[static_cast<std::size_t>(c)]; }
constexpr char ClassLetter(MarkerClass c) { return kClassLetters[static_cast<std::size_t>(c)]; }

// The class whose colour the fill colour is, or none.
constexpr std::optional<MarkerClass> ClassOfColour(Colour fill) {
  for (int i = 0; i < kClassCount; ++i)
    if (kClassColours[static_cast<std::size_t>(i)] == fill) return static_cast<MarkerClass>(i);
  return std::nullopt;
}

}  // namespace punctara
