// A key that acts while it is held down, wherever the focus is in a window:
// an application event filter that sees the key's press and release before
// any control does, ignores the repeats of a held key and counts the key as
// let go when the window loses the focus (its release then goes elsewhere).
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace punctara {

class HoldKey : public QObject {
 public:
  // `held` is called with true when `key` goes down without modifiers in
  // `window`, and with false when it comes up or the window loses the focus.
  HoldKey(int key, QWidget& window, std::function<void(bool)> held);
  bool Held() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Set(bool held);

  int key_;
  QWidget& window_;
  std::function<void(bool)> onChange_;
  bool held_ = false;
};

}  // namespace punctara
