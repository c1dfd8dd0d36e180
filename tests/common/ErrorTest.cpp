// Tests of the failure messages and of the mapping of failures to them.
#include "common/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace punctara {
namespace {

// The rule looks at the last byte alone: a period is added when that byte is greater than '.',
// which is 0x2E. Space (0x20), comma (0x2C), minus (0x2D) and the period itself get none, while
// '/' (0x2F) does. The last case ends in the byte 0xB0, so the comparison has to be unsigned. An
// empty message stays empty.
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

// Catches with (...) because one case throws a plain int. A null result means the thrower returned
// normally.
std::exception_ptr Thrown(const std::function<void()>& thrower) {
  try {
    thrower();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The texts carry the period that ErrorBoxText adds. std::nullopt stands for showing no message at
// all, which is different from an empty text.
TEST(FailureMessage, GivesTheErrorBoxTextOfEachKindAndNothingForTheSilentOne) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"Error", [] { throw Error("Cannot open file a.jpg"); }, "Cannot open file a.jpg."},
      {"IoError", [] { throw IoError(103, "I/O error 103"); }, "I/O error 103."},
      {"standard exception", [] { throw std::runtime_error("JPEG error #52"); }, "JPEG error #52."},
      {"bad_alloc", [] { throw std::bad_alloc(); }, "Out of memory."},
      {"no standard exception", [] { throw 7; }, "Unknown error."},
      {"SilentAbort", [] { throw SilentAbort(); }, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureMessage(Thrown(c.thrower)), c.message) << c.name;
}

// On success the callable's own result comes back. A std::bad_alloc is replaced by an Error with
// exactly the given words, still without a period.
TEST(WithOutOfMemoryMessage, NamesAFailedAllocationInTheCallersWordsAndLetsEverythingElsePass) {
  EXPECT_EQ(WithOutOfMemoryMessage("JPEG error #53", [] { return 42; }), 42);
  try {
    WithOutOfMemoryMessage("JPEG error #53", []() -> int { throw std::bad_alloc(); });
    ADD_FAILURE() << "no exception";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "JPEG error #53");
  }
  EXPECT_THROW(WithOutOfMemoryMessage(kOutOfMemory, [] { throw IoError(5, "File access denied"); }), IoError);
  EXPECT_THROW(WithOutOfMemoryMessage(kOutOfMemory, [] { throw SilentAbort(); }), SilentAbort);
}

}  // namespace
}  // namespace punctara
