// Whole numbers as the size field and the reader's decimal form read them.
#include "common/WholeNumber.h"

#include <gtest/gtest.h>

#include <climits>

namespace punctara {
namespace {

TEST(WholeNumber, AcceptsOnlySignAndDigitsWithin32Bits) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"20", 20},
      {"+7", 7},
      {"-5", -5},
      {"0007", 7},
      {"-0", 0},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", {}},
      {"-2147483649", {}},
      {"99999999999999999999", {}},
      {"", {}},
      {"+", {}},
      {"-", {}},
      {" 1", {}},
      {"1 ", {}},
      {"1.5", {}},
      {"0x10", {}},
      {"+-1", {}},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseWholeNumber(text), value);
  }
}

}  // namespace
}  // namespace punctara
