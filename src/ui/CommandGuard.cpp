// Catches what a command throws and turns it into the error box.
#include "CommandGuard.h"

#include <exception>
#include <new>

#include "MessageSink.h"
#include "common/Error.h"

namespace punctara {

CommandGuard::CommandGuard(MessageSink& messages, QString title) : messages_(messages), title_(std::move(title)) {}

void CommandGuard::Run(const std::function<void()>& command) noexcept {
  if (running_) return;
  running_ = true;
  RunGuarded(command);
  running_ = false;
  // What waited for the command, in the order it came.
  while (!afterCommand_.empty()) {
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterCommand_);
    for (const auto& action : waiting) RunGuarded(action);
  }
}

void CommandGuard::RunOrJoin(const std::function<void()>& work) {
  if (running_)
    work();
  else
    Run(work);
}

void CommandGuard::AfterCommand(std::function<void()> action) {
  if (running_)
    afterCommand_.push_back(std::move(action));
  else
    RunGuarded(action);
}

void CommandGuard::RunGuarded(const std::function<void()>& command) noexcept {
  try {
    command();
    return;
  } catch (...) {
    // Fall through with the exception still current.
    std::exception_ptr failure = std::current_exception();
    try {
      if (cancelCapture_) cancelCapture_();
    } catch (...) {
      // Ending a capture must not hide the failure being reported.
    }
    try {
      std::rethrow_exception(failure);
    } catch (const SilentAbort&) {
    } catch (const std::bad_alloc&) {
      Report("Out of memory");
    } catch (const std::exception& e) {
      Report(e.what());
    } catch (...) {
      Report("Unknown error");
    }
  }
}

void CommandGuard::Report(const std::string& message) noexcept {
  try {
    messages_.ShowError(title_, QString::fromStdString(ErrorBoxText(message)));
  } catch (...) {
    // Nothing is left to tell the user with; the loop goes on.
  }
}

}  // namespace punctara
