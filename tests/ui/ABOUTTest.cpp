// Widget tests of the About box: its text and layout, the keys that close it
// and those that must not, and where it shows up again.
#include "ABOUT.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <functional>

#include "QtApp.h"
#include "common/Version.h"

namespace punctara {
namespace {

class AboutBoxTest : public ::testing::Test {
 protected:
  // Shows the box modally and runs `whileShown` inside its loop. Returns the
  // modal result, or -1 when the box was still open afterwards (it is then
  // closed so the test goes on).
  int ShowAndDo(const std::function<void()>& whileShown) {
    // Local timers: one left pending when the box closes dies with this call.
    QTimer act;
    QTimer check;
    act.setSingleShot(true);
    check.setSingleShot(true);
    bool stillOpen = false;
    QObject::connect(&act, &QTimer::timeout, [&] {
      whileShown();
      check.start(0);
    });
    QObject::connect(&check, &QTimer::timeout, [&] {
      if (box.isVisible()) {
        stillOpen = true;
        box.done(-1);
      }
    });
    act.start(0);
    const int result = box.ShowModal();
    return stillOpen ? -1 : result;
  }

  bool appReady_ = (test::EnsureQApp(), true);  // before the box is built
  TAboutBox box;
};

TEST_F(AboutBoxTest, ShowsTheFourteenLinesInItsFixedLayout) {
  const QStringList lines = box.Memo1->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 14);
  EXPECT_EQ(lines[0], QStringLiteral("Punctara %1, версия от 23.03.2011").arg(QLatin1String(kProgramVersion)));
  EXPECT_FALSE(lines[1].isEmpty());
  for (int empty : {2, 5, 8, 11}) EXPECT_TRUE(lines[empty].isEmpty()) << empty;
  for (int goesOn : {3, 6, 9, 12}) EXPECT_TRUE(lines[goesOn].endsWith(QLatin1Char(' '))) << goesOn;
  EXPECT_EQ(lines[12], QString::fromUtf8("Кроме того, метки можно «таскать» по картинке с "));
  EXPECT_EQ(lines[13], QString::fromUtf8("помощью мыши"));

  EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(box.size(), QSize(298, 258));
  EXPECT_EQ(box.minimumSize(), box.maximumSize());
  EXPECT_EQ(box.Memo1->geometry(), QRect(8, 8, 281, 201));
  EXPECT_EQ(box.OKButton->geometry(), QRect(120, 218, 65, 33));
  EXPECT_EQ(box.OKButton->text(), QStringLiteral("OK"));
  EXPECT_TRUE(box.OKButton->isDefault());
  EXPECT_FALSE(box.isVisible());
}

TEST_F(AboutBoxTest, EveryLineFitsTheMemoSoNoWordStandsAloneMidSentence) {
  // The memo still wraps at word boundaries; at its laid-out width no line
  // needs to, so a sentence's last word before its line break never ends up
  // on a line of its own.
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QTextDocument* document = box.Memo1->document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_LE(block.layout()->lineCount(), 1) << block.text().toStdString();
  }
  box.hide();
}

TEST_F(AboutBoxTest, TheMemoCanBeSelectedButNotChanged) {
  const QString before = box.Memo1->toPlainText();
  box.show();
  box.Memo1->setFocus();
  QTest::keyClicks(box.Memo1, QStringLiteral("xyz"));
  QTest::keyClick(box.Memo1, Qt::Key_Delete);
  QTest::keyClick(box.Memo1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(box.Memo1->toPlainText(), before);
  EXPECT_EQ(box.Memo1->textCursor().selectedText().size(), before.size());
  box.hide();
}

TEST_F(AboutBoxTest, OnlyOkAndTheCloseButtonCloseTheBox) {
  struct Case {
    const char* name;
    std::function<void(TAboutBox&)> action;
    int result;  // -1: still open
  };
  const Case cases[] = {
      {"Enter in the memo",
       [](TAboutBox& b) {
         b.Memo1->setFocus();
         QTest::keyClick(b.Memo1, Qt::Key_Return);
       },
       -1},
      {"Esc on OK",
       [](TAboutBox& b) {
         b.OKButton->setFocus();
         QTest::keyClick(b.OKButton, Qt::Key_Escape);
       },
       -1},
      {"Esc in the memo",
       [](TAboutBox& b) {
         b.Memo1->setFocus();
         QTest::keyClick(b.Memo1, Qt::Key_Escape);
       },
       -1},
      {"Enter on OK",
       [](TAboutBox& b) {
         b.OKButton->setFocus();
         QTest::keyClick(b.OKButton, Qt::Key_Return);
       },
       QDialog::Accepted},
      {"Space on OK",
       [](TAboutBox& b) {
         b.OKButton->setFocus();
         QTest::keyClick(b.OKButton, Qt::Key_Space);
       },
       QDialog::Accepted},
      {"click on OK", [](TAboutBox& b) { QTest::mouseClick(b.OKButton, Qt::LeftButton); }, QDialog::Accepted},
      {"title bar close", [](TAboutBox& b) { b.close(); }, QDialog::Rejected},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowAndDo([&] { c.action(box); }), c.result) << c.name;
    EXPECT_FALSE(box.isVisible()) << c.name;
  }
}

TEST_F(AboutBoxTest, OpensCentredWithOkFocusedAndLaterWhereItWasLeft) {
  QPoint first;
  QWidget* focused = nullptr;
  ShowAndDo([&] {
    first = box.pos();
    focused = box.focusWidget();
    box.move(first + QPoint(37, -21));  // the user drags it
    box.close();
  });
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(first, screen.center() - QPoint(box.width() / 2, box.height() / 2));
  EXPECT_EQ(focused, box.OKButton);

  QPoint second;
  ShowAndDo([&] {
    second = box.pos();
    box.close();
  });
  EXPECT_EQ(second, first + QPoint(37, -21));
}

}  // namespace
}  // namespace punctara
