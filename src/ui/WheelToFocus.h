// Hands the wheel to the control that holds a window's keyboard focus, as the
// window's controls expect, instead of to the widget under the pointer.
#pragma once

#include <QObject>

class QWidget;

namespace punctara {

class WheelToFocus : public QObject {
 public:
  // Watches every wheel event of the application that lands in `window` and
  // delivers it to the window's focus widget, then on to its parents until one
  // accepts it. Lives as the window's child.
  explicit WheelToFocus(QWidget* window);
  ~WheelToFocus() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  bool delivering_ = false;
};

}  // namespace punctara
