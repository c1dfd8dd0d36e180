// The failure messages the core throws with, and the one mapping of a failure
// to the text the user sees.
#include "common/Error.h"

#include <utility>

namespace punctara {

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

std::optional<std::string> FailureMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const SilentAbort&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return ErrorBoxText(kOutOfMemory);
  } catch (const std::exception& e) {
    return ErrorBoxText(e.what());
  } catch (...) {
    return ErrorBoxText("Unknown error");
  }
}

}  // namespace punctara
