// The names a user gives the four classes (GFP+, mCherry+, adult, chick...).
// A class without a name is known by its letter. Names are for people only:
// marker files keep the letters, so a named count reads back anywhere.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/MarkerClass.h"

namespace punctara {

// The longest name, in characters (Unicode code points).
inline constexpr std::size_t kClassNameMaxCharacters = 40;

class ClassNames {
 public:
  // The name given to the class, empty when none was.
  const std::string& Given(MarkerClass cls) const { return names_[static_cast<std::size_t>(cls)]; }
  // The name to show: the given name, else the class's letter.
  std::string Shown(MarkerClass cls) const;
  // The four shown names, by class ordinal (a CSV header's class columns).
  std::array<std::string, kClassCount> AllShown() const;
  // Whether any class has a name.
  bool AnyGiven() const;
  // Gives the class a name (UTF-8); an empty name gives the letter back.
  // A name that NameProblem refuses changes nothing and returns false.
  bool Set(MarkerClass cls, std::string name);
  bool operator==(const ClassNames&) const = default;

 private:
  std::array<std::string, kClassCount> names_{};
};

// Why a name cannot be a class name, or nothing when it can: it must be valid
// UTF-8, of at most kClassNameMaxCharacters characters, without control
// characters (a line break would split a CSV header or a tooltip).
std::optional<std::string> ClassNameProblem(std::string_view name);

// Why the four names cannot stand together, or nothing when they can: two
// classes shown by the same name (one name given twice, or a name that is
// another class's letter) could not be told apart in a header or a tooltip.
std::optional<std::string> ClassNamesProblem(const ClassNames& names);

// The number of characters (code points) of valid UTF-8 text.
std::size_t CharacterCount(std::string_view utf8);

}  // namespace punctara
