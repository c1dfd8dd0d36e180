// The application's one error path: every command of the window runs through
// it, so a failure ends the command and is reported the same way everywhere.
#pragma once

#include <QString>
#include <functional>

namespace punctara {

class MessageSink;

class CommandGuard {
 public:
  CommandGuard(MessageSink& messages, QString title);

  // Called first on any failure: ends a pointer capture so the view does not
  // stay in a drag after the message box.
  void SetCancelCapture(std::function<void()> cancelCapture) { cancelCapture_ = std::move(cancelCapture); }

  // Runs the command. A failure ends it: the capture is cancelled, SilentAbort
  // is dropped, anything else is shown in the error box captioned with the
  // title. Nothing is rolled back, and no exception leaves this call.
  void Run(const std::function<void()>& command) noexcept;

 private:
  void Report(const std::string& message) noexcept;

  MessageSink& messages_;
  QString title_;
  std::function<void()> cancelCapture_;
};

}  // namespace punctara
