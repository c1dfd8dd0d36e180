// Class names: letters where none is given, and the names refused.
#include "model/ClassNames.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

TEST(ClassNames, ShowsLettersUntilNamedAndLettersAgainWhenCleared) {
  ClassNames names;
  EXPECT_FALSE(names.AnyGiven());
  EXPECT_EQ(names.AllShown(), (std::array<std::string, kClassCount>{"R", "G", "B", "K"}));
  EXPECT_TRUE(names.Set(MarkerClass::G, "GFP+"));
  EXPECT_TRUE(names.Set(MarkerClass::K, "none"));
  EXPECT_TRUE(names.AnyGiven());
  EXPECT_EQ(names.AllShown(), (std::array<std::string, kClassCount>{"R", "GFP+", "B", "none"}));
  EXPECT_TRUE(names.Set(MarkerClass::G, ""));
  EXPECT_EQ(names.Shown(MarkerClass::G), "G");
}

TEST(ClassNames, RefusesWhatCannotBeAName) {
  const std::string forty(40, 'x');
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
    ClassNames names;
    EXPECT_EQ(names.Set(MarkerClass::R, name), valid);
    EXPECT_EQ(names.Shown(MarkerClass::R), valid && !name.empty() ? name : "R");
  }
  EXPECT_EQ(CharacterCount(fortyWide), 40u);
}

}  // namespace
}  // namespace punctara
