// The size field: a QLineEdit with a key filter and two auto-repeating arrows.
#include "SpinEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "common/WholeNumber.h"

namespace punctara {

namespace {
constexpr int kArrowWidth = 15;
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

// The arrow never takes the focus itself; the constructor hands the focus to the editor on each
// press instead.
QToolButton* MakeArrow(Qt::ArrowType type, QWidget* parent) {
  auto* arrow = new QToolButton(parent);
  arrow->setArrowType(type);
  arrow->setFocusPolicy(Qt::NoFocus);
  // A click steps when the button comes up; holding it steps after the delay
  // and then at each interval while the pointer stays on it.
  arrow->setAutoRepeat(true);
  arrow->setAutoRepeatDelay(kRepeatDelayMs);
  arrow->setAutoRepeatInterval(kRepeatIntervalMs);
  return arrow;
}

// The text as a whole number, or nothing.
std::optional<std::int32_t> ReadWholeNumber(const QString& text) { return ParseWholeNumber(text.toStdString()); }
}  // namespace

SpinEdit::SpinEdit(std::int32_t minValue, std::int32_t maxValue, std::int32_t increment, QWidget* parent)
    : QWidget(parent),
      minValue_(minValue),
      maxValue_(maxValue),
      increment_(increment),
      editor_(new QLineEdit(this)),
      up_(MakeArrow(Qt::UpArrow, this)),
      down_(MakeArrow(Qt::DownArrow, this)),
      beep_([] { QApplication::beep(); }) {
  setFocusProxy(editor_);
  setFocusPolicy(Qt::StrongFocus);
  // The filter sees the editor's keys and focus changes before the line edit handles them, which
  // is what lets eventFilter swallow a key.
  editor_->installEventFilter(this);
  connect(editor_, &QLineEdit::textChanged, this, &SpinEdit::Changed);
  for (QToolButton* arrow : {up_, down_}) {
    // `pressed` comes before `clicked`, so the editor has the focus by the time the step changes
    // its text, and leaving the field later corrects the range.
    connect(arrow, &QToolButton::pressed, this, [this] { editor_->setFocus(Qt::MouseFocusReason); });
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

std::int32_t SpinEdit::Value() const { return ReadWholeNumber(editor_->text()).value_or(minValue_); }

void SpinEdit::SetValue(std::int32_t value) { SetText(QString::number(value)); }

QString SpinEdit::Text() const { return editor_->text(); }

void SpinEdit::SetText(const QString& text) {
  // Setting a line edit's text moves the cursor to the end and drops its undo history, so an equal
  // text is left alone.
  if (text != editor_->text()) editor_->setText(text);
}

// With a range of 8 to 100 and an increment of 1, a typed 500 stepped down gives 499 and is
// clamped to 100. At 100 a step up gives 101, clamped back to 100, and Changed stays silent. The
// 64-bit sum cannot overflow before the clamp.
void SpinEdit::Step(std::int32_t direction) {
  if (stepAllowed_ && !stepAllowed_()) return;
  const std::int64_t next = std::int64_t{Value()} + std::int64_t{direction} * increment_;
  SetValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(next, minValue_, maxValue_)));
}

void SpinEdit::BringIntoRange() {
  // A text that is no number reads as the minimum already and stays as typed.
  const std::optional<std::int32_t> value = ReadWholeNumber(editor_->text());
  if (value && (*value < minValue_ || *value > maxValue_)) SetValue(std::clamp(*value, minValue_, maxValue_));
}

// Unlisted reasons count as a move, including the OtherFocusReason of a setFocus call made by the
// program.
bool SpinEdit::MovesToAnotherControl(Qt::FocusReason reason) {
  switch (reason) {
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::MenuBarFocusReason: return false;
    default: return true;
  }
}

bool SpinEdit::AcceptsKey(const QKeyEvent& key) const {
  // Tested first because the text of these keys is a control character, which the test below 32
  // would let through.
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return false;
  const QString text = key.text();
  // Keys without text, such as Home or the cursor keys, must reach the editor. Delete is named
  // because its text, 127, is not below 32.
  if (text.isEmpty() || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete) return true;
  const QChar c = text.at(0);
  if (c.unicode() < 32) return true;  // control characters: cut, copy, paste, ...
  if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-')) return true;
  return text == QLocale().decimalPoint();
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::KeyPress) {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      if (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) {
        Step(key.key() == Qt::Key_Up ? 1 : -1);
        return true;
      }
      if (!AcceptsKey(key)) {
        beep_();
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // The event is not consumed: after the correction the line edit still handles its own loss
      // of focus.
      if (MovesToAnotherControl(static_cast<const QFocusEvent&>(*event).reason())) BringIntoRange();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SpinEdit::resizeEvent(QResizeEvent*) {
  const int arrowWidth = std::min(kArrowWidth, width());
  // An odd height gives the spare pixel to the lower arrow: 25 splits into 12 and 13.
  const int upHeight = height() / 2;
  editor_->setGeometry(0, 0, width() - arrowWidth, height());
  up_->setGeometry(width() - arrowWidth, 0, arrowWidth, upHeight);
  down_->setGeometry(width() - arrowWidth, upHeight, arrowWidth, height() - upHeight);
}

}  // namespace punctara
