// The codes and messages of file failures shown to the user, and the one place
// where the operating system's error numbers are mapped onto them.
#pragma once

#include <string>

#include "common/Error.h"

namespace punctara {

inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoPathNotFound = 3;
inline constexpr int kIoTooManyOpenFiles = 4;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoReadBeyondEnd = 100;
inline constexpr int kIoDiskFull = 101;
inline constexpr int kIoInvalidNumber = 106;

// The message of a code: "File not found" for 2, ..., "I/O error %d" for a
// code the table does not name.
std::string IoErrorMessage(int code);

// The failure for a code, carrying its message.
IoError IoErrorFromCode(int code);

// The failure for an errno value. An errno that names none of the table's
// meanings keeps its own number, and its message is always "I/O error %d",
// even where that number is one the table uses (EIO is 5, and must not read
// as "File access denied"). Without a path, ENOENT means "File not found".
IoError IoErrorFromErrno(int errnoValue);
// The same for an operation on `path`: there ENOENT means "File not found"
// when the file's folder exists and "Invalid filename" when it does not (or
// when the name is empty).
IoError IoErrorFromErrno(int errnoValue, const std::string& path);

}  // namespace punctara
