// Tests of the window's one error path for commands.
#include "CommandGuard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestDoubles.h"
#include "common/Error.h"

namespace punctara {
namespace {

// Runs commands through a guard whose error box is a recorder, so a test can count the boxes and
// read their text. Run executes a command at once, turns an ordinary exception into one box, and
// calls the cancel-capture callback when the command fails. The later tests nest calls: Run inside
// a running command is dropped, RunOrJoin becomes part of that command, and AfterCommand holds its
// work until the command has ended. With no command running, the last two do their work at once.
TEST(CommandGuard, ShowsFailuresInTheErrorBoxWithThePeriodRule) {
  struct Case {
    const char* name;
    std::function<void()> command;
    const char* shown;
  };
  // The last character decides about the period. 'g' and '2' sort above '.', so they gain one; the
  // comma (0x2C against 0x2E) does not, and an empty text stays empty but still gets its box.
  const Case cases[] = {
      {"Error", [] { throw Error("Cannot open file /tmp/a.jpg"); }, "Cannot open file /tmp/a.jpg."},
      {"IoError", [] { throw IoError(5, "File access denied"); }, "File access denied."},
      {"ends below the period", [] { throw Error("Stream write error,"); }, "Stream write error,"},
      {"empty", [] { throw Error(""); }, ""},
      {"bad_alloc", [] { throw std::bad_alloc(); }, "Out of memory."},
      {"other std::exception", [] { throw std::runtime_error("JPEG error #52"); }, "JPEG error #52."},
  };
  for (const Case& c : cases) {
    test::RecordingMessages messages;
    int cancelled = 0;
    CommandGuard guard(messages, QStringLiteral("Punctara"));
    guard.SetCancelCapture([&] { ++cancelled; });
    guard.Run(c.command);
    ASSERT_EQ(messages.shown.size(), 1u) << c.name;
    EXPECT_TRUE(messages.shown[0].Error) << c.name;
    EXPECT_EQ(messages.shown[0].Caption, QStringLiteral("Punctara")) << c.name;
    EXPECT_EQ(messages.shown[0].Text, QString::fromUtf8(c.shown)) << c.name;
    EXPECT_EQ(cancelled, 1) << c.name;
  }
}

TEST(CommandGuard, SilentAbortEndsTheCommandWithoutAMessageButStillEndsTheCapture) {
  test::RecordingMessages messages;
  int cancelled = 0;
  CommandGuard guard(messages, QStringLiteral("Punctara"));
  guard.SetCancelCapture([&] { ++cancelled; });
  guard.Run([] { throw SilentAbort(); });
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(cancelled, 1);
}

TEST(CommandGuard, ASuccessfulCommandKeepsTheCaptureAndShowsNothing) {
  test::RecordingMessages messages;
  int cancelled = 0;
  int ran = 0;
  CommandGuard guard(messages, QStringLiteral("Punctara"));
  guard.SetCancelCapture([&] { ++cancelled; });
  guard.Run([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(CommandGuard, AFailingCaptureCancelDoesNotHideTheMessage) {
  test::RecordingMessages messages;
  CommandGuard guard(messages, QStringLiteral("Marks"));
  // The callback throws while the guard is already handling "Disk full". That second exception
  // must stay inside the guard, or the user would lose the real reason.
  guard.SetCancelCapture([] { throw std::runtime_error("capture"); });
  guard.Run([] { throw Error("Disk full"); });
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].Caption, QStringLiteral("Marks"));
  EXPECT_EQ(messages.shown[0].Text, QStringLiteral("Disk full."));
}

TEST(CommandGuard, RefusesACommandThatStartsWhileAnotherRuns) {
  test::RecordingMessages messages;
  CommandGuard guard(messages, QStringLiteral("Punctara"));
  std::vector<std::string> ran;
  guard.Run([&] {
    ran.push_back("outer");
    EXPECT_TRUE(guard.Busy());
    // Refused without a box: the one message counted below belongs to the joined failure.
    guard.Run([&] { ran.push_back("refused"); });
    // Work the command causes itself runs inside it, and its failure is the
    // command's failure.
    guard.RunOrJoin([&] { ran.push_back("joined"); });
    // This exception passes through RunOrJoin and unwinds the outer lambda, so the next line does
    // not run and the outer Run shows the box.
    guard.RunOrJoin([] { throw Error("Out of range"); });
    ran.push_back("not reached");
  });
  // The busy state must also end on the failure path, otherwise every later command would be
  // refused.
  EXPECT_FALSE(guard.Busy());
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "joined"}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].Text, QStringLiteral("Out of range."));

  // Once it has ended, commands run again, and joining work is a command of its own.
  guard.Run([&] { ran.push_back("next"); });
  guard.RunOrJoin([] { throw Error("Alone"); });
  EXPECT_EQ(ran.back(), "next");
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].Text, QStringLiteral("Alone."));
}

TEST(CommandGuard, WorkForAfterTheCommandWaitsForItsEndFailuresIncluded) {
  test::RecordingMessages messages;
  CommandGuard guard(messages, QStringLiteral("Punctara"));
  std::vector<std::string> ran;
  guard.Run([&] {
    // Both pieces are queued before the throw and still run. The guard is no longer busy by then,
    // so the Run inside the first piece executes immediately, ahead of the second piece.
    guard.AfterCommand([&] {
      ran.push_back("first after");
      EXPECT_FALSE(guard.Busy());
      guard.Run([&] { ran.push_back("started by it"); });
    });
    guard.AfterCommand([&] { ran.push_back("second after"); });
    ran.push_back("command");
    throw Error("Disk full");
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"command", "first after", "started by it", "second after"}));
  EXPECT_EQ(messages.shown.size(), 1u);
  // With nothing running it runs at once.
  guard.AfterCommand([&] { ran.push_back("at once"); });
  EXPECT_EQ(ran.back(), "at once");
}

}  // namespace
}  // namespace punctara
