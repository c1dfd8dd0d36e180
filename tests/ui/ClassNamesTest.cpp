// Widget tests of the class names on the offscreen platform: the dialog that
// names the classes, where the names show in the window, the double click on
// a class button, and the names kept for the next run.
#include <gtest/gtest.h>

#include <QAction>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <memory>

#include "ClassNamesDialog.h"
#include "ClassNamesSettings.h"
#include "PanelStatusBar.h"
#include "QtApp.h"
#include "ScrollBox.h"
#include "UiTestDoubles.h"
#include "Unit1.h"

namespace punctara {
namespace {

// Builds names from an array in class order R, G, B, K. What Set returns is not checked here, so
// pass names it accepts: distinct, at most 40 characters, no control characters.
ClassNames NamesOf(const std::array<std::string, kClassCount>& given) {
  ClassNames names;
  for (int i = 0; i < kClassCount; ++i) names.Set(static_cast<MarkerClass>(i), given[static_cast<std::size_t>(i)]);
  return names;
}

// One dialog serves all the cases below. G keeps GFP+ throughout, which gives the cases typed into
// R a name to collide with.
TEST(ClassNamesDialog, RefusesWhatCannotBeANameAndGivesAnEmptyFieldItsLetter) {
  test::EnsureQApp();
  ClassNamesDialog dialog(NamesOf({"", "GFP+", "", ""}), ClassColours::Standard);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Class names"));
  EXPECT_EQ(dialog.NameField(MarkerClass::G)->text(), QStringLiteral("GFP+"));
  EXPECT_EQ(dialog.NameField(MarkerClass::R)->text(), QString());
  // The letter is only a placeholder. The field's text stays empty, so an unnamed class is not
  // taken for one named "R".
  EXPECT_EQ(dialog.NameField(MarkerClass::R)->placeholderText(), QStringLiteral("R"));
  EXPECT_TRUE(dialog.OkButton()->isEnabled());

  // Forty of these take 80 bytes in UTF-8, so the case that accepts them shows that the limit of
  // 40 counts characters, not bytes.
  const QString fortyWide = QString(40, QChar(0xE9));  // é
  // Each case is typed into the R field. "K" is refused although the K field is empty, because an
  // unnamed class goes by its letter and the two would read the same.
  const struct {
    QString typed;
    QString problem;  // empty: taken
    // The name expected back, without the spaces around it: "  adult  " gives "adult", and spaces
    // alone give "", which leaves the class unnamed. Refused cases never reach this comparison.
    std::string name;
  } cases[] = {
      {QString(41, QLatin1Char('x')), QStringLiteral("R: A class name can have at most 40 characters."), {}},
      {QStringLiteral("a\tb"), QStringLiteral("R: A class name cannot hold a line break or a control character."), {}},
      {QStringLiteral("GFP+"), QStringLiteral("Two classes cannot have the same name \"GFP+\"."), {}},
      {QStringLiteral("K"), QStringLiteral("Two classes cannot have the same name \"K\"."), {}},
      {fortyWide, {}, fortyWide.toStdString()},
      {QStringLiteral("  adult  "), {}, "adult"},
      {QString(), {}, ""},
      {QStringLiteral("   "), {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    dialog.NameField(MarkerClass::R)->setText(c.typed);
    EXPECT_EQ(dialog.Problem(), c.problem);
    EXPECT_EQ(dialog.OkButton()->isEnabled(), c.problem.isEmpty());
    const std::optional<ClassNames> names = dialog.Names();
    ASSERT_EQ(names.has_value(), c.problem.isEmpty());
    // Refused cases give no names at all, so there is nothing to compare for them.
    if (names) {
      EXPECT_EQ(names->Given(MarkerClass::R), c.name);
      EXPECT_EQ(names->Given(MarkerClass::G), "GFP+");
    }
  }

  // Enter in a field does not take names that cannot be; OK takes them once
  // they can.
  dialog.show();
  dialog.NameField(MarkerClass::R)->setText(QString(41, QLatin1Char('x')));
  QTest::keyClick(dialog.NameField(MarkerClass::R), Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  dialog.NameField(MarkerClass::R)->setText(QStringLiteral("adult"));
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  // A cancelled dialog would be hidden too; only the result tells that OK took the names.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Runs a real main window whose question for class names is answered by a script. Name() fills
// typed and triggers the menu entry, the asker set in Open() types those names into a real
// ClassNamesDialog, and the window takes what it returns. Resetting form and calling Open() again
// stands for the next run, with the stored names as the link between the two.
class ClassNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQApp();
    StoreClassNames(ClassNames());  // every test starts unnamed, whatever an earlier one kept
    Open();
  }
  void TearDown() override {
    form.reset();
    StoreClassNames(ClassNames());
  }
  void Open() {
    form = std::make_unique<TForm1>(QStringLiteral("Punctara"), dialogs, messages);
    // Class names fills in the real dialog as the user would and clicks OK,
    // or Cancel when no names are queued.
    form->SetClassNamesAsker([this](const ClassNames& names) -> std::optional<ClassNames> {
      // Counted before the answer is known, so a cancelled question counts as well.
      ++asked;
      ClassNamesDialog dialog(names, ClassColours::Standard, form.get());
      // Shown without a nested event loop: the clicks below are delivered directly, and the dialog
      // is finished by the time the lambda returns.
      dialog.show();
      if (typed.empty()) {
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        return std::nullopt;
      }
      for (int i = 0; i < kClassCount; ++i)
        dialog.NameField(static_cast<MarkerClass>(i))
            ->setText(QString::fromStdString(typed[static_cast<std::size_t>(i)]));
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
      // If the names were refused, OK is disabled and the click does nothing. The result is then
      // not Accepted, and the window gets no names.
      return dialog.result() == QDialog::Accepted ? dialog.Names() : std::nullopt;
    });
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  // Clears typed once the entry has been handled, so triggering the entry later without names
  // cancels.
  void Name(const std::array<std::string, kClassCount>& names) {
    typed.assign(names.begin(), names.end());
    form->EditClassNamesItem->trigger();
    typed.clear();
  }
  QString Panel0() const { return form->StatusBar->PanelText(0); }
  // A double click as the window system delivers it: press, release, then a
  // second press followed by the double click itself, and its release.
  static void DoubleClick(QWidget* w) {
    QTest::mousePress(w, Qt::LeftButton);
    QTest::mouseRelease(w, Qt::LeftButton);
    QTest::mousePress(w, Qt::LeftButton);
    QTest::mouseDClick(w, Qt::LeftButton);
    QTest::mouseRelease(w, Qt::LeftButton);
  }
  // Sends the event straight to the widget, so the test does not depend on where the real pointer
  // is and can read the status bar at once.
  void Hover(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w, &enter);
  }
  void Unhover(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
  }

  // Declared before form, and so destroyed after it, because the window is built with these two.
  test::ScriptedDialogs dialogs;
  test::RecordingMessages messages;
  std::unique_ptr<TForm1> form;
  // One name per class in class order, or empty to make the asker click Cancel.
  std::vector<std::string> typed;
  int asked = 0;
};

TEST_F(ClassNamesTest, NamesShowOnTheButtonsTooltipsAndHintAndAreKeptForTheNextRun) {
  // Unnamed, the window is as laid out: letters, no tooltips, no hint.
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    EXPECT_EQ(form->ClassButton(cls)->text(), QString(QLatin1Char(ClassLetter(cls))));
    EXPECT_EQ(form->ClassButton(cls)->toolTip(), QString());
    EXPECT_EQ(form->CounterField(cls)->toolTip(), QString());
  }
  Hover(form->SpeedButtonR);
  EXPECT_EQ(Panel0(), QString());
  Unhover(form->SpeedButtonR);

  QSignalSpy changed(form.get(), &TForm1::ClassNamesChanged);
  // A name of one to three characters takes the letter's place on the button.
  Name({"GFP+", "mCh", "\xC3\xA9", ""});
  // Four names set in one go are announced once, not once per class.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(form->CurrentClassNames().AllShown(),
            (std::array<std::string, kClassCount>{"GFP+", "mCh", "\xC3\xA9", "K"}));
  // GFP+ has four characters, so its button keeps the R. The name given to B is two bytes but one
  // character, so it fits. K is unnamed and gets no tooltips.
  const struct {
    MarkerClass cls;
    QString button, tooltip, counterTooltip;
  } shown[] = {
      {MarkerClass::R, QStringLiteral("R"), QStringLiteral("GFP+ (R)"), QStringLiteral("Count of GFP+ (R)")},
      {MarkerClass::G, QStringLiteral("mCh"), QStringLiteral("mCh (G)"), QStringLiteral("Count of mCh (G)")},
      {MarkerClass::B, QString(QChar(0xE9)), QString(QChar(0xE9)) + QStringLiteral(" (B)"),
       QStringLiteral("Count of ") + QChar(0xE9) + QStringLiteral(" (B)")},
      {MarkerClass::K, QStringLiteral("K"), QString(), QString()},
  };
  for (const auto& s : shown) {
    SCOPED_TRACE(ClassLetter(s.cls));
    EXPECT_EQ(form->ClassButton(s.cls)->text(), s.button);
    EXPECT_EQ(form->ClassButton(s.cls)->toolTip(), s.tooltip);
    EXPECT_EQ(form->CounterField(s.cls)->toolTip(), s.counterTooltip);
    EXPECT_EQ(form->CounterLabel(s.cls)->toolTip(), s.counterTooltip);
  }
  Hover(form->SpeedButtonR);
  EXPECT_EQ(Panel0(), QStringLiteral("GFP+ (R, key 1): double click to name the classes"));
  Unhover(form->SpeedButtonR);
  EXPECT_EQ(Panel0(), QString());
  Hover(form->SpeedButtonK);  // unnamed: no hint
  EXPECT_EQ(Panel0(), QString());

  // Cancel changes nothing.
  form->EditClassNamesItem->trigger();
  // Name() left typed empty, so this trigger went through the Cancel button.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(form->CurrentClassNames().Given(MarkerClass::R), "GFP+");

  // The old window must go first: Open() alone would build the new one while the old was still
  // alive.
  form.reset();
  Open();
  EXPECT_EQ(form->CurrentClassNames().AllShown(),
            (std::array<std::string, kClassCount>{"GFP+", "mCh", "\xC3\xA9", "K"}));
  EXPECT_EQ(form->SpeedButtonG->text(), QStringLiteral("mCh"));
  EXPECT_EQ(form->SpeedButtonR->toolTip(), QStringLiteral("GFP+ (R)"));

  // Emptied fields give the letters back, in this run and the next.
  Name({"", "", "", ""});
  EXPECT_FALSE(form->CurrentClassNames().AnyGiven());
  EXPECT_EQ(form->SpeedButtonG->text(), QStringLiteral("G"));
  EXPECT_EQ(form->SpeedButtonR->toolTip(), QString());
  form.reset();
  Open();
  // The emptied names must have been stored too; otherwise GFP+ and mCh would come back here.
  EXPECT_FALSE(form->CurrentClassNames().AnyGiven());
}

TEST_F(ClassNamesTest, NamesShowAsTypedNotAsAccessKeysOrMarkup) {
  Name({"R&D", "<b>x</b>", "", ""});
  EXPECT_EQ(form->SpeedButtonR->text(), QStringLiteral("R&&D"));  // a literal ampersand
  // With a single ampersand Qt would take the D as an access key and give the button a shortcut.
  EXPECT_TRUE(form->SpeedButtonR->shortcut().isEmpty());
  const QString tip = form->SpeedButtonG->toolTip();
  // Reads the tooltip as rich text. Had the name gone in unescaped, its tags would be taken as
  // markup and the plain text would be "x (G)".
  QTextDocument shown;
  shown.setHtml(tip);
  EXPECT_EQ(shown.toPlainText(), QStringLiteral("<b>x</b> (G)"));
  EXPECT_EQ(form->SpeedButtonR->toolTip(), QStringLiteral("R&D (R)"));
}

TEST_F(ClassNamesTest, SetClassNamesShowsNamesWithoutKeepingThem) {
  QSignalSpy changed(form.get(), &TForm1::ClassNamesChanged);
  // Set directly on the window rather than through the dialog, so these names last only as long as
  // the window does.
  const ClassNames session = NamesOf({"adult", "chick", "", ""});
  form->SetClassNames(session);
  form->SetClassNames(session);  // the same again is no change
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(form->SpeedButtonG->toolTip(), QStringLiteral("chick (G)"));
  form.reset();
  Open();
  // The store still holds the empty names from SetUp.
  EXPECT_FALSE(form->CurrentClassNames().AnyGiven());
}

TEST_F(ClassNamesTest, ADoubleClickOnAClassButtonSelectsItThenNamesTheClasses) {
  DoubleClick(form->SpeedButtonG);
  EXPECT_EQ(form->Doc().CurrentClass(), MarkerClass::G);
  EXPECT_TRUE(form->SpeedButtonG->isChecked());
  // With typed empty the question was cancelled, yet G stays selected: choosing the class does not
  // hang on the answer.
  EXPECT_EQ(asked, 1);
  // A click, and the class keys, select without asking.
  QTest::mouseClick(form->SpeedButtonB, Qt::LeftButton);
  EXPECT_EQ(form->Doc().CurrentClass(), MarkerClass::B);
  // The keys 1 to 4 stand for R, G, B and K in that order, and are sent to the scroll box that
  // shows the picture.
  QTest::keyClick(form->ScrollBox1, Qt::Key_4);
  EXPECT_EQ(form->Doc().CurrentClass(), MarkerClass::K);
  QTest::keyClick(form->ScrollBox1, Qt::Key_1);
  EXPECT_EQ(form->Doc().CurrentClass(), MarkerClass::R);
  EXPECT_EQ(asked, 1);
  // Named classes are still selected by their keys and buttons.
  typed = {"GFP+", "mCherry+", "double", "none"};
  // Here typed is filled by hand, since the question comes from the double click and not from the
  // menu entry that Name() triggers.
  DoubleClick(form->SpeedButtonK);
  typed.clear();
  EXPECT_EQ(form->Doc().CurrentClass(), MarkerClass::K);
  EXPECT_EQ(form->CurrentClassNames().Shown(MarkerClass::B), "double");
  // K is current at this point, so the key has to change the class for the next check to pass.
  QTest::keyClick(form->ScrollBox1, Qt::Key_3);
  EXPECT_EQ(form->Doc().CurrentClass(), MarkerClass::B);
  EXPECT_EQ(asked, 2);
}

TEST_F(ClassNamesTest, TheEditMenuEntryHasItsHint) {
  // Emits the menu's own signal, so the hint is tested without opening the menu.
  emit form->Edit1->hovered(form->EditClassNamesItem);
  EXPECT_EQ(Panel0(), QStringLiteral("Name the four classes for their buttons, counters and counts"));
  emit form->Edit1->aboutToHide();
}

}  // namespace
}  // namespace punctara
