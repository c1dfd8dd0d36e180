// The feedback of a long command: its dialog belongs to the window alone.
#include "WorkProgress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>
#include <chrono>
#include <memory>

#include "QtApp.h"

namespace punctara {
namespace {

TEST(WorkProgress, AWindowThatGoesFirstTakesTheDialogAlong) {
  test::EnsureQApp();
  auto window = std::make_unique<QWidget>();
  window->show();
  {
    WorkProgress progress(window.get(), QStringLiteral("Punctara"), QStringLiteral("Open image file"),
                          std::chrono::milliseconds(0));
    progress.Progress(1, 4);
    ASSERT_EQ(window->findChildren<QProgressDialog*>().size(), 1);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    window.reset();
    // Later reports and the end of the work find no dialog left to touch.
    progress.Progress(4, 4);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(WorkProgress, TheWorkClosesItsDialogWhenItEnds) {
  test::EnsureQApp();
  QWidget window;
  window.show();
  {
    WorkProgress progress(&window, QStringLiteral("Punctara"), QStringLiteral("Save image to a file"),
                          std::chrono::milliseconds(0));
    progress.Progress(2, 2);
    ASSERT_EQ(window.findChildren<QProgressDialog*>().size(), 1);
  }
  EXPECT_TRUE(window.findChildren<QProgressDialog*>().isEmpty());
}

}  // namespace
}  // namespace punctara
