// Class names: letters where none is given, and the names refused.
#include "model/ClassNames.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

TEST(ClassNames, ShowsLettersUntilNamedAndLettersAgainWhenCleared) {
  ClassNames names;
  EXPECT_FALSE(names.AnyGiven());
  EXPECT_EQ(names.AllShown(), (std::array<std::string, kClassCount>{"R", "G", "B", "K"}));
  // Set reports whether it took the name. Naming G and K must leave R and B showing their letters,
  // in the class order R, G, B, K.
  EXPECT_TRUE(names.Set(MarkerClass::G, "GFP+"));
  EXPECT_TRUE(names.Set(MarkerClass::K, "none"));
  EXPECT_TRUE(names.AnyGiven());
  EXPECT_EQ(names.AllShown(), (std::array<std::string, kClassCount>{"R", "GFP+", "B", "none"}));
  // An empty name is accepted, not refused: it takes the given name away, so G shows its letter
  // again.
  EXPECT_TRUE(names.Set(MarkerClass::G, ""));
  EXPECT_EQ(names.Shown(MarkerClass::G), "G");
}

TEST(ClassNames, RefusesWhatCannotBeAName) {
  const std::string forty(40, 'x');
  // Forty characters but 80 bytes, so a limit counted in bytes would refuse a name that has to
  // pass; one more é makes 41 and is refused.
  std::string fortyWide;
  for (int i = 0; i < 40; ++i) fortyWide += "\xC3\xA9";  // é, two bytes each
  const std::pair<std::string, bool> cases[] = {
      {"mCherry+", true},
      {forty, true},
      {forty + "x", false},
      {fortyWide, true},
      {fortyWide + "\xC3\xA9", false},
      {"\xF0\x9F\x90\xA6 bird", true},  // a four-byte character
      {"two\nlines", false},
      {"tab\there", false},
      {"\xC3", false},              // cut inside a character
      {"\xC0\x80", false},          // an overlong NUL
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xFF", false},
  };
  for (const auto& [name, valid] : cases) {
    EXPECT_EQ(!ClassNameProblem(name), valid) << name;
    // A fresh object for each case, so a refused name must leave the letter R showing and nothing
    // carries over from the case before.
    ClassNames names;
    EXPECT_EQ(names.Set(MarkerClass::R, name), valid);
    EXPECT_EQ(names.Shown(MarkerClass::R), valid && !name.empty() ? name : "R");
  }
  EXPECT_EQ(CharacterCount(fortyWide), 40u);
}

TEST(ClassNames, TwoClassesCannotBeShownByTheSameName) {
  const std::array<std::string, kClassCount> none{};
  // Names are compared as shown, with case counting: R named "G" clashes with the unnamed second
  // class, which still shows its letter G.
  const std::pair<std::array<std::string, kClassCount>, std::optional<std::string>> cases[] = {
      {none, std::nullopt},
      {{"GFP+", "mCherry+", "double", "none"}, std::nullopt},
      {{"R", "", "", ""}, std::nullopt},  // a class may be named by its own letter
      {{"cell", "Cell", "", ""}, std::nullopt},
      {{"cell", "", "", "cell"}, "Two classes cannot have the same name \"cell\""},
      {{"G", "", "", ""}, "Two classes cannot have the same name \"G\""},  // G's letter
  };
  for (const auto& [given, problem] : cases) {
    ClassNames names;
    for (int i = 0; i < kClassCount; ++i)
      ASSERT_TRUE(names.Set(static_cast<MarkerClass>(i), given[static_cast<std::size_t>(i)]));
    EXPECT_EQ(ClassNamesProblem(names), problem) << given[0] << "," << given[1] << "," << given[2] << "," << given[3];
  }
}

}  // namespace
}  // namespace punctara
