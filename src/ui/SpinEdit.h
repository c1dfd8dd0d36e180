// A number field that keeps its value as text, with up and down arrows at its
// right end: the marker size field of the tool panel. Typing may leave any
// text in it for a while; the value read from it falls back to the minimum,
// and moving the focus to another control brings a number back into range.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace punctara {

class SpinEdit : public QWidget {
  Q_OBJECT

 public:
  SpinEdit(std::int32_t minValue, std::int32_t maxValue, std::int32_t increment, QWidget* parent = nullptr);

  // The text as a whole number, not brought into range; the minimum when the
  // text is no whole number.
  std::int32_t Value() const;
  void SetValue(std::int32_t value);
  QString Text() const;
  // Fires Changed only when the text differs from what it holds.
  void SetText(const QString& text);
  std::int32_t MinValue() const { return minValue_; }
  std::int32_t MaxValue() const { return maxValue_; }

  QLineEdit* Editor() const { return editor_; }
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

  // What a refused key sounds like; the system beep unless replaced.
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }
  // Asked before every step of the arrows and the Up and Down keys; a step
  // it refuses leaves the text as it is. An arrow held down keeps stepping
  // by a timer, which may fire while the window is busy with a command.
  void SetStepAllowed(std::function<bool()> allowed) { stepAllowed_ = std::move(allowed); }

  // Whether losing the focus for this reason is a move to another control of
  // the window, the kind that brings the value back into range. A menu or
  // popup opening, or another window becoming active, is not: the field
  // keeps what was typed and will have the focus again.
  static bool MovesToAnotherControl(Qt::FocusReason reason);

 signals:
  // After every change of the text: a typed or deleted character, a paste, an
  // arrow step, or the correction made when the field loses the focus.
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Step(std::int32_t direction);
  bool AcceptsKey(const QKeyEvent& key) const;
  void BringIntoRange();

  std::int32_t minValue_;
  std::int32_t maxValue_;
  std::int32_t increment_;
  QLineEdit* editor_;
  QToolButton* up_;
  QToolButton* down_;
  std::function<void()> beep_;
  std::function<bool()> stepAllowed_;
};

}  // namespace punctara
