// Tests of the marker size field: typing, arrows and the value it holds.
#include "SpinEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "QtApp.h"

namespace punctara {
namespace {

// A size field next to another focusable control, shown, with every change
// recorded as the value it reads at that moment.
class SpinEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());  // "." is the decimal separator
    layout_ = new QVBoxLayout(&window_);
    field_ = new SpinEdit(8, 100, 1);
    // The start value is set before Changed is connected, so whatever this call signals is not
    // recorded and changes_ starts empty.
    field_->SetValue(20);
    other_ = new QLineEdit;
    // Adding the widgets to the layout makes window_ their parent. It deletes them with itself, so
    // field_ and other_ own nothing.
    layout_->addWidget(field_);
    layout_->addWidget(other_);
    field_->setFixedSize(65, 26);
    field_->SetBeep([this] { ++beeps_; });
    QObject::connect(field_, &SpinEdit::Changed, [this] { changes_.push_back(field_->Value()); });
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    field_->Editor()->setFocus();
  }

  // Emptying with the Delete key counts as an edit of its own and puts an 8, the minimum, first in
  // changes_. With an empty string for keys nothing more is typed and the field stays empty.
  void TypeIntoEmptiedField(const char* keys) {
    field_->Editor()->selectAll();
    QTest::keyClick(field_->Editor(), Qt::Key_Delete);
    QTest::keyClicks(field_->Editor(), QString::fromLatin1(keys));
  }

  // setFocus() without a reason gives OtherFocusReason, one of those that bring the value into
  // range. A failing ASSERT ends just this helper; the calling test runs on.
  void LeaveField() {
    other_->setFocus();
    ASSERT_FALSE(field_->Editor()->hasFocus());
  }

  // Members are initialised in the order they are declared, so this one must stay above window_:
  // Qt aborts when a QWidget is built without a QApplication.
  bool appReady_ = (test::EnsureQApp(), true);  // before the window is built
  QWidget window_;
  QVBoxLayout* layout_ = nullptr;
  SpinEdit* field_ = nullptr;
  QLineEdit* other_ = nullptr;
  int beeps_ = 0;
  std::vector<std::int32_t> changes_;
};

TEST_F(SpinEditTest, FollowsEveryTypedValueAndBringsItIntoRangeWhenLeft) {
  struct Case {
    const char* typed;
    std::vector<std::int32_t> whileTyping;  // after emptying, which reads 8
    std::vector<std::int32_t> onLeaving;
    const char* finalText;
  };
  // Changed follows the edits and not the value: "1.5" reads 1, then 8 for "1." and 8 again for
  // "1.5", as text that is no whole number reads as the minimum. That 8 is in range, so leaving
  // corrects nothing and the text stays "1.5". The empty case has to come last, because the check
  // after the loop reads the field it leaves behind.
  const Case cases[] = {
      {"250", {8, 2, 25, 250}, {100}, "100"}, {"5", {8, 5}, {8}, "8"},      {"-3", {8, 8, -3}, {8}, "8"},
      {"1.5", {8, 1, 8, 8}, {}, "1.5"},       {"42", {8, 4, 42}, {}, "42"}, {"", {8}, {}, ""},
  };
  for (const Case& c : cases) {
    field_->Editor()->setFocus();
    changes_.clear();
    TypeIntoEmptiedField(c.typed);
    EXPECT_EQ(changes_, c.whileTyping) << c.typed;
    changes_.clear();
    LeaveField();
    EXPECT_EQ(changes_, c.onLeaving) << c.typed;
    EXPECT_EQ(field_->Text(), QString::fromLatin1(c.finalText)) << c.typed;
  }
  // The empty text that was left goes on reading as the minimum.
  EXPECT_EQ(field_->Value(), 8);
}

TEST_F(SpinEditTest, OnlyAMoveToAnotherControlBringsTheValueIntoRange) {
  // A menu, a popup or another window takes the focus only for a while: the
  // field keeps what was typed, and the markers keep following it.
  struct Case {
    Qt::FocusReason reason;
    const char* finalText;
  };
  const Case cases[] = {
      {Qt::PopupFocusReason, "250"}, {Qt::ActiveWindowFocusReason, "250"}, {Qt::MenuBarFocusReason, "250"},
      {Qt::MouseFocusReason, "100"}, {Qt::TabFocusReason, "100"},          {Qt::BacktabFocusReason, "100"},
      {Qt::OtherFocusReason, "100"}, {Qt::ShortcutFocusReason, "100"},
  };
  for (const Case& c : cases) {
    field_->Editor()->setFocus();
    TypeIntoEmptiedField("250");
    changes_.clear();
    // The event is sent by hand, so its reason is the one thing that differs between the cases;
    // the focus itself does not move to another widget.
    QFocusEvent out(QEvent::FocusOut, c.reason);
    QApplication::sendEvent(field_->Editor(), &out);
    EXPECT_EQ(field_->Text(), QString::fromLatin1(c.finalText)) << c.reason;
    // A correction signals exactly once. The std::string makes this a comparison of characters;
    // two const char pointers would be compared by address.
    EXPECT_EQ(changes_.size(), c.finalText == std::string("100") ? 1u : 0u) << c.reason;
  }
}

TEST_F(SpinEditTest, APopupMenuLeavesTheTypedTextAndFocusComesBack) {
  TypeIntoEmptiedField("250");
  QMenu menu;
  menu.addAction(QStringLiteral("entry"));
  menu.popup(field_->mapToGlobal(QPoint(0, 30)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  QTest::keyClick(&menu, Qt::Key_Escape);
  EXPECT_FALSE(menu.isVisible());
  EXPECT_EQ(field_->Text(), QStringLiteral("250"));
  EXPECT_TRUE(field_->Editor()->hasFocus());
  LeaveField();
  EXPECT_EQ(field_->Text(), QStringLiteral("100"));
}

TEST_F(SpinEditTest, ARefusedStepLeavesTheText) {
  bool allowed = false;
  // The lambda reads the flag by reference and is asked again for a later step, so setting allowed
  // to true is enough to let the last click through.
  field_->SetStepAllowed([&] { return allowed; });
  changes_.clear();
  QTest::keyClick(field_->Editor(), Qt::Key_Up);
  QTest::mouseClick(field_->UpButton(), Qt::LeftButton);
  EXPECT_EQ(field_->Text(), QStringLiteral("20"));
  EXPECT_TRUE(changes_.empty());
  allowed = true;
  QTest::mouseClick(field_->UpButton(), Qt::LeftButton);
  EXPECT_EQ(field_->Text(), QStringLiteral("21"));
}

TEST_F(SpinEditTest, RefusesOtherPrintableKeysAndEnterWithABeep) {
  field_->SetText(QStringLiteral("20"));
  field_->Editor()->end(false);
  changes_.clear();
  for (Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Comma, Qt::Key_Return, Qt::Key_Enter})
    QTest::keyClick(field_->Editor(), key);
  QTest::keyClicks(field_->Editor(), QStringLiteral("x$"));
  // Five keys from the list plus "x" and "$" make seven refusals.
  EXPECT_EQ(beeps_, 7);
  EXPECT_EQ(field_->Text(), QStringLiteral("20"));
  EXPECT_TRUE(changes_.empty());

  QTest::keyClick(field_->Editor(), Qt::Key_Backspace);
  // Characters are let through one by one, whatever they add up to: "2+-.9" is no number and still
  // gets in without a beep.
  QTest::keyClicks(field_->Editor(), QStringLiteral("+-.9"));
  EXPECT_EQ(beeps_, 7);
  EXPECT_EQ(field_->Text(), QStringLiteral("2+-.9"));
}

TEST_F(SpinEditTest, PastedTextIsNotFiltered) {
  field_->Editor()->selectAll();
  // insert() changes the text without any key event, so the key filter has no part in it. The
  // result does not parse and reads as 8.
  field_->Editor()->insert(QStringLiteral("ab c"));  // what a paste does
  EXPECT_EQ(field_->Text(), QStringLiteral("ab c"));
  EXPECT_EQ(field_->Value(), 8);
  EXPECT_EQ(beeps_, 0);
}

TEST_F(SpinEditTest, UpAndDownKeysStepFromTheValueWithinTheRange) {
  struct Case {
    const char* text;
    Qt::Key key;
    const char* result;
    bool changes;
  };
  // A step goes from the value read and is then brought into range: 250 + 1 and 250 - 1 both end
  // at 100, an empty text gives 8 + 1 = 9, and "abc" gives 8 - 1 = 7, hence 8. The largest 32-bit
  // value must step up without wrapping round to a negative one.
  const Case cases[] = {
      {"20", Qt::Key_Up, "21", true},   {"20", Qt::Key_Down, "19", true}, {"100", Qt::Key_Up, "100", false},
      {"8", Qt::Key_Down, "8", false},  {"250", Qt::Key_Up, "100", true}, {"250", Qt::Key_Down, "100", true},
      {"", Qt::Key_Up, "9", true},      {"-7", Qt::Key_Down, "8", true},  {"2147483647", Qt::Key_Up, "100", true},
      {"abc", Qt::Key_Down, "8", true},
  };
  for (const Case& c : cases) {
    field_->SetText(QString::fromLatin1(c.text));
    // Drops what SetText may have signalled, so that just the key's effect is counted.
    changes_.clear();
    QTest::keyClick(field_->Editor(), c.key);
    EXPECT_EQ(field_->Text(), QString::fromLatin1(c.result)) << c.text;
    EXPECT_EQ(!changes_.empty(), c.changes) << c.text;
  }
}

TEST_F(SpinEditTest, AnArrowStepsOnReleaseAndFocusesTheField) {
  other_->setFocus();
  field_->SetValue(20);
  changes_.clear();
  QToolButton* up = field_->UpButton();
  QTest::mousePress(up, Qt::LeftButton);
  EXPECT_TRUE(field_->Editor()->hasFocus());
  EXPECT_EQ(field_->Text(), QStringLiteral("20"));
  QTest::mouseRelease(up, Qt::LeftButton);
  EXPECT_EQ(field_->Text(), QStringLiteral("21"));

  QTest::mouseClick(field_->DownButton(), Qt::LeftButton);
  EXPECT_EQ(field_->Text(), QStringLiteral("20"));
  EXPECT_EQ(changes_, (std::vector<std::int32_t>{21, 20}));

  // Released away from the arrow: no step.
  QTest::mousePress(up, Qt::LeftButton);
  QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(-20, -20));
  EXPECT_EQ(field_->Text(), QStringLiteral("20"));
}

TEST_F(SpinEditTest, HoldingAnArrowRepeatsAfterADelay) {
  field_->SetValue(20);
  QToolButton* up = field_->UpButton();
  QTest::mousePress(up, Qt::LeftButton);
  QTest::qWait(200);
  EXPECT_EQ(field_->Value(), 20);  // nothing before the first repeat
  // By now the button has been down for about 750 ms, long enough for at least one repeat. The
  // exact number depends on timing, so only growth is checked.
  QTest::qWait(550);
  const std::int32_t held = field_->Value();
  EXPECT_GT(held, 20);
  QTest::mouseRelease(up, Qt::LeftButton);
  // The release is a step of its own on top of the repeats, as it is for a short click.
  EXPECT_EQ(field_->Value(), held + 1);
}

}  // namespace
}  // namespace punctara
