// Failures of the core: exceptions that carry the text the user will see.
// The window's one error path (and punctara-batch) turns them into a message.
#pragma once

#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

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

// What a failed allocation says where no more particular words are given.
inline constexpr char kOutOfMemory[] = "Out of memory";

// Runs `work` and returns what it returns; an allocation that fails inside it
// ends the command with Error(message) instead, in the words the place where
// memory ran out uses for it.
template <typename Work>
decltype(auto) WithOutOfMemoryMessage(std::string_view message, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    throw Error(std::string(message));
  }
}

// The text the error box shows: the message, with a period added when it is not
// empty and its last character's code is greater than that of the period.
std::string ErrorBoxText(const std::string& message);

// What a failure that ended a command tells the user, the same in the window
// and the batch tool: nothing for SilentAbort; otherwise the error box's text
// of the exception's message, "Out of memory" for a failed allocation and
// "Unknown error" for anything that is no standard exception.
std::optional<std::string> FailureMessage(std::exception_ptr failure);

}  // namespace punctara
