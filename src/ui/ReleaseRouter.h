// Right and middle presses take no pointer capture in the image view: their
// release belongs to whatever lies under the pointer when the button comes
// up. Qt hands every release to the widget that took the press; this filter
// hands a right or middle release over the view to the view instead.
#pragma once

#include <QObject>

class QWidget;

namespace punctara {

class ReleaseRouter : public QObject {
 public:
  // Watches the releases of `window`'s widgets; `view` is the image view's
  // viewport. Lives as the window's child.
  ReleaseRouter(QWidget* window, QWidget* view);
  ~ReleaseRouter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  QWidget* view_;
};

}  // namespace punctara
