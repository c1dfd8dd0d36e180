// Where the window's message boxes go: the real modal boxes in the program, a
// recorder in tests.
#pragma once

#include <QString>

class QWidget;

namespace punctara {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // The error box: the stop icon and one OK button.
  virtual void ShowError(const QString& caption, const QString& text) = 0;
  // A plain message box with one OK button.
  virtual void ShowMessage(const QString& caption, const QString& text) = 0;
};

// Shows modal QMessageBoxes over the active window.
class QtMessageSink : public MessageSink {
 public:
  void ShowError(const QString& caption, const QString& text) override;
  void ShowMessage(const QString& caption, const QString& text) override;
};

}  // namespace punctara
