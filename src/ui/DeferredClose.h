// Holds back a request to close the window while a command runs (a close box
// clicked while a progress dialog lets events through, or Exit itself), and
// closes the window once the command has ended.
#pragma once

#include <QObject>

class QWidget;

namespace punctara {

class CommandGuard;

class DeferredClose : public QObject {
 public:
  // Lives as the window's child; the guard must outlive the window's children.
  DeferredClose(QWidget* window, CommandGuard& guard);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  CommandGuard& guard_;
  bool pending_ = false;
};

}  // namespace punctara
