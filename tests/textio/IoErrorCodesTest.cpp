// The user's messages for file failures and the mapping of error numbers.
#include "textio/IoErrorCodes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/TestFiles.h"

namespace punctara {
namespace {

// Runs two tables of expectations: one takes a numeric code to its message and to an IoError that
// carries both, the other takes an errno value, with or without a path, to such an error. The two
// use the same message texts, so the second shows which errno values take on a meaning of the
// first and which keep their own number as "I/O error N".
TEST(IoErrorCodes, MessageOfEachCode) {
  const std::pair<int, const char*> cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {32, "I/O error 32"},
      {0, "I/O error 0"},
      {112, "I/O error 112"},
  };
  for (const auto& [code, message] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(IoErrorMessage(code), message);
    const IoError e = IoErrorFromCode(code);
    EXPECT_EQ(e.Code(), code);
    EXPECT_STREQ(e.what(), message);
  }
}

TEST(IoErrorCodes, ErrnoMapsOntoTheMeaningsOrKeepsItsNumber) {
  test::ScratchFolder dir;
  struct Case {
    int errnoValue;
    std::string path;  // empty: mapped without a path
    int code;
    const char* message;
  };
  // With a path, ENOENT depends on the parent folder: `absent.txt` in the scratch folder gives 2,
  // but `absent/absent.txt`, whose folder is missing too, gives 3.
  const Case cases[] = {
      {ENOENT, "", 2, "File not found"},
      {ENOENT, dir / "absent.txt", 2, "File not found"},
      {ENOENT, "relative-name.txt", 2, "File not found"},
      {ENOENT, dir / "absent/absent.txt", 3, "Invalid filename"},
      {ENOTDIR, "", 3, "Invalid filename"},
      {EMFILE, "", 4, "Too many open files"},
      {ENFILE, "", 4, "Too many open files"},
      {EACCES, "", 5, "File access denied"},
      {EPERM, "", 5, "File access denied"},
      {EROFS, "", 5, "File access denied"},
      {ENOSPC, "", 28, "I/O error 28"},
      {EISDIR, "", 21, "I/O error 21"},
      // Numbers the table also uses keep their own meaning.
      {EIO, "", 5, "I/O error 5"},
      {EINTR, "", 4, "I/O error 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.errnoValue) + " " + c.path);
    const IoError e = c.path.empty() ? IoErrorFromErrno(c.errnoValue) : IoErrorFromErrno(c.errnoValue, c.path);
    EXPECT_EQ(e.Code(), c.code);
    EXPECT_STREQ(e.what(), c.message);
  }
  // Stands outside the table because an empty path there selects the overload without a path.
  EXPECT_EQ(IoErrorFromErrno(ENOENT, "").Code(), 3) << "an empty file name is no valid name";
}

}  // namespace
}  // namespace punctara
