// Failures of the core: exceptions that carry the text the user will see.
// The window's one error path (and punctara-batch) turns them into a message.
#pragma once

#include <stdexcept>
#include <string>

namespace punctara {

// Any failure of a command that ends it with a message box.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A failure of a file operation of the marker text file, with its code.
class IoError : public Error {
 public:
  IoError(int code, const std::string& message) : Error(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// The silent kind: ends a command without any message.
class SilentAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// The text the error box shows: the message, with a period added when it is not
// empty and its last character's code is greater than that of the period.
std::string ErrorBoxText(const std::string& message);

}  // namespace punctara
