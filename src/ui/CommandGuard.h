// The application's one error path: every command of the window runs through
// it, so a failure ends the command and is reported the same way everywhere.
// It also keeps commands one at a time: events that a long command lets
// through (timers while its progress shows, a close request) cannot start
// another command inside it.
#pragma once

#include <QString>
#include <functional>
#include <vector>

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
  // title. Nothing is rolled back, and no exception leaves this call. While
  // another command runs, the command is refused: it does not run at all.
  void Run(const std::function<void()>& command) noexcept;
  // For work that the running command itself causes (the size field's
  // correction when a command moves the focus): runs it as part of that
  // command, whose failure handling it shares; with no command running, runs
  // it as a command of its own.
  void RunOrJoin(const std::function<void()>& work);
  // Whether a command is running.
  bool Busy() const { return running_; }
  // Runs `action` once the running command has ended, or at once when none
  // runs; with the same failure handling, but not as a command: it may start
  // commands of its own.
  void AfterCommand(std::function<void()> action);

 private:
  void RunGuarded(const std::function<void()>& command) noexcept;
  void Report(const std::string& message) noexcept;

  MessageSink& messages_;
  QString title_;
  std::function<void()> cancelCapture_;
  bool running_ = false;
  std::vector<std::function<void()>> afterCommand_;
};

}  // namespace punctara
