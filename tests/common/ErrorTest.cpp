#include "common/Error.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

TEST(ErrorBoxText, AddsAPeriodOnlyAfterCharactersAboveThePeriod) {
  struct Case {
    std::string message, shown;
  };
  const Case cases[] = {
      {"File not found", "File not found."},
      {"", ""},
      {"Done.", "Done."},
      {"ends with space ", "ends with space "},
      {"ends with comma,", "ends with comma,"},
      {"ends with minus-", "ends with minus-"},
      {"Cannot open file /tmp/a.jpg", "Cannot open file /tmp/a.jpg."},
      {"JPEG error #52", "JPEG error #52."},
      {"path/", "path/."},
      {"System Error.  Code: 8.\nNot enough memory", "System Error.  Code: 8.\nNot enough memory."},
      {std::string("\xd0\xb0"), std::string("\xd0\xb0.")},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace punctara
