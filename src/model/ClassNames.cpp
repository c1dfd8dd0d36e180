// Class names: the letter where none is given, and the rules a name follows.
#include "model/ClassNames.h"

#include <cstdint>

namespace punctara {
namespace {

// The code point starting at text[i], advancing i; nothing for bytes that are
// not the shortest UTF-8 form of a scalar value.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<std::uint8_t>(text[i]);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  // The lead byte's high bits tell how many bytes follow, and the mask keeps its payload. A stray
  // continuation byte such as 0x80 fits no form and is refused.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // The sum is the index of the last byte needed, so a sequence cut off by the end of the text is
  // refused before any read past it.
  if (i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each following byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    cp = (cp << 6) | (next & 0x3F);
  }
  // Indexed by the number of following bytes: C0 80 decodes to 0, below 0x80, so this overlong
  // form is refused.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029; }

}  // namespace

std::string ClassNames::Shown(MarkerClass cls) const {
  const std::string& given = Given(cls);
  return given.empty() ? std::string(1, ClassLetter(cls)) : given;
}

std::array<std::string, kClassCount> ClassNames::AllShown() const {
  std::array<std::string, kClassCount> shown;
  for (int i = 0; i < kClassCount; ++i) shown[static_cast<std::size_t>(i)] = Shown(static_cast<MarkerClass>(i));
  return shown;
}

bool ClassNames::AnyGiven() const {
  for (const std::string& name : names_)
    if (!name.empty()) return true;
  return false;
}

// Judges this name alone; a clash with another class is left to ClassNamesProblem, so two names
// can be swapped one at a time.
bool ClassNames::Set(MarkerClass cls, std::string name) {
  if (ClassNameProblem(name)) return false;
  names_[static_cast<std::size_t>(cls)] = std::move(name);
  return true;
}

std::optional<std::string> ClassNameProblem(std::string_view name) {
  std::size_t count = 0;
  // NextCodePoint advances i only on success, so a failure must return at once or the loop would
  // never end.
  for (std::size_t i = 0; i < name.size();) {
    const std::optional<char32_t> cp = NextCodePoint(name, i);
    if (!cp) return "A class name must be valid UTF-8 text";
    if (IsControl(*cp)) return "A class name cannot hold a line break or a control character";
    ++count;
  }
  // The 40 is written out in the text and must change together with kClassNameMaxCharacters.
  if (count > kClassNameMaxCharacters) return "A class name can have at most 40 characters";
  return std::nullopt;
}

std::optional<std::string> ClassNamesProblem(const ClassNames& names) {
  // Given names would not do here: two unnamed classes would both be empty and count as equal.
  const std::array<std::string, kClassCount> shown = names.AllShown();
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      if (shown[i] == shown[j]) return "Two classes cannot have the same name \"" + shown[i] + "\"";
  return std::nullopt;
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8)
    if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace punctara
