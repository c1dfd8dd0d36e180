// Natural order: numbers by value, letters without case, a total order.
#include "session/NaturalOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace punctara {
namespace {

TEST(NaturalOrder, NumbersCompareByValueAndLettersWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
  };
  // Each a comes strictly before its b.
  const Case cases[] = {
      {"img2.jpg", "img10.jpg"},
      {"img9", "img10"},
      {"img1", "img01x"},           // 1 then "" < 1 then "x"
      {"img007.png", "img8.png"},   // leading zeros do not count
      {"Apple.jpg", "banana.jpg"},  // case is no rank
      {"apple.jpg", "Banana.jpg"},
      {"a", "a1"},
      {"x99999999999999999999998", "x99999999999999999999999"},  // longer than any integer type
      {"x2y3", "x2y10"},
      {"Img.jpg", "img.jpg"},  // equal but for case: bytewise, upper first
      {"img01", "img1"},       // equal numbers: bytewise
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(NaturalLess(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(NaturalLess(c.b, c.a)) << c.b << " < " << c.a;
  }
  EXPECT_FALSE(NaturalLess("same", "same"));
}

TEST(NaturalOrder, SortsAListingAsPeopleNumberIt) {
  std::vector<std::string> names = {"plate10.tif", "Plate2.tif", "plate1.tif", "plate1b.tif", "plate001.tif"};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  EXPECT_EQ(names,
            (std::vector<std::string>{"plate001.tif", "plate1.tif", "plate1b.tif", "Plate2.tif", "plate10.tif"}));
}

}  // namespace
}  // namespace punctara
