// How markers look on screen and in Save image: the outline style and the set
// of class colours. The standard look is the program's own; the others are
// display choices of the user for dark pictures and for colour-vision
// deficiencies. The table keeps the standard class colours whatever the look,
// so marker files and counts never depend on it.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "common/Colour.h"
#include "model/MarkerClass.h"

namespace punctara {

enum class MarkerStyle : std::uint8_t {
  Standard,  // the black outline alone
  Contrast,  // a white ring just outside the black outline, and a class-coloured centre at every size
};

enum class ClassColours : std::uint8_t {
  Standard,  // red, green, blue, black
  Safe,      // told apart under red-green and blue-yellow colour-vision deficiencies
};

struct MarkerLook {
  MarkerStyle Style = MarkerStyle::Standard;
  ClassColours Colours = ClassColours::Standard;
  bool operator==(const MarkerLook&) const = default;
};

// A scarlet, a bright bluish green, Okabe and Ito's blue and black, by class
// ordinal. Okabe and Ito's own vermillion and bluish green come within 18 and
// 12 CIEDE2000 units of their neighbours under protanopia and tritanopia;
// these keep every pair at least 31 apart under protanopia, deuteranopia and
// tritanopia as well as for normal vision (ColourVisionTest measures it).
inline constexpr std::array<Colour, kClassCount> kSafeClassColours = {ColourOf(204, 34, 0), ColourOf(0, 255, 170),
                                                                      ColourOf(0, 114, 178), ColourOf(0, 0, 0)};

// The colour of the contrast style's outer ring.
inline constexpr Colour kContrastRingColour = ColourOf(255, 255, 255);

// How many pixels the style paints beyond a marker's square on each side.
constexpr int MarkerOverhang(MarkerStyle style) { return style == MarkerStyle::Contrast ? 1 : 0; }

// The colour a marker of fill colour `fill` is shown in. A fill that is no
// class colour is shown as it is.
constexpr Colour ShownFill(Colour fill, ClassColours colours) {
  if (colours == ClassColours::Standard) return fill;
  const std::optional<MarkerClass> cls = ClassOfColour(fill);
  return cls ? kSafeClassColours[static_cast<std::size_t>(Ordinal(*cls))] : fill;
}

// The names the settings and punctara-batch use, one table for both.
inline constexpr std::array<std::string_view, 2> kMarkerStyleNames = {"standard", "contrast"};
inline constexpr std::array<std::string_view, 2> kClassColourNames = {"standard", "safe"};

constexpr std::string_view NameOf(MarkerStyle style) { return kMarkerStyleNames[static_cast<std::size_t>(style)]; }
constexpr std::string_view NameOf(ClassColours colours) { return kClassColourNames[static_cast<std::size_t>(colours)]; }

inline std::optional<MarkerStyle> MarkerStyleNamed(std::string_view name) {
  for (std::size_t i = 0; i < kMarkerStyleNames.size(); ++i)
    if (kMarkerStyleNames[i] == name) return static_cast<MarkerStyle>(i);
  return std::nullopt;
}
inline std::optional<ClassColours> ClassColoursNamed(std::string_view name) {
  for (std::size_t i = 0; i < kClassColourNames.size(); ++i)
    if (kClassColourNames[i] == name) return static_cast<ClassColours>(i);
  return std::nullopt;
}

}  // namespace punctara
