// The one QApplication that every widget test of the ui_tests program shares,
// created on first use on the offscreen platform so no display is needed.
#pragma once

#include <QApplication>
#include <QByteArray>

#include "support/ScratchState.h"

namespace punctara::test {

inline QApplication& EnsureQApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  UseScratchStateFolder();
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends: widgets of later tests need it.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace punctara::test
