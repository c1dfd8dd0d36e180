// The About box's fixed layout and text, and its keys: the memo keeps Enter,
// Esc closes nothing, OK and the title bar's close button do.
#include "ABOUT.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>

#include "Fonts.h"
#include "common/Version.h"

namespace punctara {

TAboutBox* AboutBox = nullptr;

namespace {
constexpr QSize kClientSize{298, 258};

// The first line names the version. Lines 4, 7, 10 and 13 end with a space:
// their sentence goes on below.
const char* const kLines[] = {
    ", версия от 23.03.2011",
    "The Punctara developers",
    "",
    "Левая кнопка мыши на картинке - установка новой ",
    "метки",
    "",
    "Правая кнопка мыши на свободном месте - стирание ",
    "последней метки",
    "",
    "Правая кнопка мыши на точке - стирание данной ",
    "метки",
    "",
    "Кроме того, метки можно «таскать» по картинке с ",
    "помощью мыши",
};

bool IsEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }
}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      OKButton(new QPushButton(QStringLiteral("OK"), this)),
      Memo1(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("About"));
  setFont(SansSerifFont(11));
  setFixedSize(kClientSize);

  QStringList lines;
  for (const char* line : kLines) lines << QString::fromUtf8(line);
  lines[0].prepend(QStringLiteral("Punctara ") + QString::fromLatin1(kProgramVersion));
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  Memo1->setGeometry(8, 8, 281, 201);
  Memo1->setReadOnly(true);
  // Read-only, yet the text can be selected with the keyboard and copied.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo1->setFocusPolicy(Qt::StrongFocus);
  Memo1->setTabChangesFocus(true);
  // A memo's text sits close to its border, which leaves room for the longest
  // line of the hints, so that none of them breaks with one word alone.
  Memo1->document()->setDocumentMargin(2);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WordWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->installEventFilter(this);

  OKButton->setGeometry(120, 218, 65, 33);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  setTabOrder(OKButton, Memo1);
  OKButton->setFocus(Qt::OtherFocusReason);
}

TAboutBox::~TAboutBox() {
  if (AboutBox == this) AboutBox = nullptr;
}

int TAboutBox::ShowModal() {
  if (!shownBefore_) {
    shownBefore_ = true;
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
  } else {
    // An explicit position keeps QDialog from centring the box again.
    move(pos());
  }
  return exec();
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  // The memo takes Enter and, being read-only, does nothing with it; the key
  // must not reach the default button.
  if (watched == Memo1 && event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent&>(*event))) return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace punctara
