// Builds the main window at its laid-out places and wires its controls and
// menu to the commands of its document.
#include "Unit1.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "ABOUT.h"
#include "ArrivingPicture.h"
#include "ClassNamesDialog.h"
#include "ClassNamesSettings.h"
#include "DeferredClose.h"
#include "DisplaySettings.h"
#include "DisplayWindow.h"
#include "FileKinds.h"
#include "Fonts.h"
#include "HoldKey.h"
#include "MarkerLookSettings.h"
#include "MessageSink.h"
#include "PanelStatusBar.h"
#include "RecoverySchedule.h"
#include "ReleaseRouter.h"
#include "RestoreDialog.h"
#include "ScreenColour.h"
#include "ScrollBox.h"
#include "SessionControl.h"
#include "SpinEdit.h"
#include "WheelToFocus.h"
#include "WorkProgress.h"
#include "common/Clamp.h"
#include "common/Error.h"
#include "recovery/RecoveryStore.h"

namespace punctara {

TForm1* Form1 = nullptr;

namespace {
constexpr int kClientWidth = 634;
constexpr int kClientHeight = 453;
constexpr QPoint kWindowPosition{191, 105};
constexpr int kPanelHeight = 41;
constexpr int kStatusBarHeight = 19;
// Panels 1 to 4 take the rightmost part of the status bar.
constexpr int kReadoutWidth = 250;
constexpr std::int32_t kMinSize = 8;
constexpr std::int32_t kMaxSize = 100;

// The laid-out label sizes of the counter fields, R G B K.
constexpr std::array<QSize, kClassCount> kCounterLabelSizes = {QSize(10, 16), QSize(10, 16), QSize(10, 16),
                                                               QSize(9, 16)};
constexpr std::array<int, kClassCount> kCounterLefts = {72, 128, 184, 240};
constexpr std::array<int, kClassCount> kClassButtonLefts = {296, 320, 344, 368};
constexpr int kLabelSpacing = 3;

// Whether an entry of one of the bar's menus has the keys as a shortcut. The
// entries are read from the menus themselves, so an entry given a shortcut
// later needs no list of its own to be kept up to date.
bool MenusHaveShortcut(const QMenuBar* bar, const QKeySequence& keys) {
  if (!bar) return false;
  for (const QAction* title : bar->actions()) {
    const QMenu* menu = title->menu();
    if (!menu) continue;
    for (const QAction* action : menu->actions())
      if (action->shortcuts().contains(keys)) return true;
  }
  return false;
}

std::string LocalPath(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

// The red cross of Clear all, and its grey outline for the disabled state.
QIcon ClearGlyph() {
  constexpr int kSize = 18;
  const auto cross = [](const QColor& outline, const QColor& inside) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    for (const auto& [colour, width] : {std::pair{outline, 4}, std::pair{inside, 2}}) {
      p.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap));
      p.drawLine(QPointF(4, 4), QPointF(14, 14));
      p.drawLine(QPointF(14, 4), QPointF(4, 14));
    }
    return pixmap;
  };
  const QPixmap normal = cross(QColor(0xC0, 0, 0), QColor(0xFF, 0, 0));
  const QPixmap disabled = cross(QColor(0x80, 0x80, 0x80), QColor(0xF0, 0xF0, 0xF0));
  QIcon icon;
  icon.addPixmap(normal, QIcon::Normal);
  icon.addPixmap(disabled, QIcon::Disabled);
  return icon;
}

// A tooltip that looks like markup is shown as rich text; a name such as
// "<b>" must show as typed.
QString PlainToolTip(const QString& text) {
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

const QString kTextFilter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
}  // namespace

QString LongHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? hint : hint.mid(bar + 1);
}

TForm1::TForm1(const QString& title, DialogRunner& dialogs, MessageSink& messages, QWidget* parent)
    : DocumentWindow(parent),
      title_(title),
      dialogs_(dialogs),
      messages_(messages),
      guard_(messages, title),
      progressDelay_(WorkProgress::kDefaultDelay) {
  Form1 = this;
  document_.SetCurrentClass(MarkerClass::R);  // in step with SpeedButtonR being down
  // A FIFO or device picked in a dialog must not freeze the window.
  document_.SetFileWait(FileWait::Refused);

  OpenPictureDialog = {
      FileDialogSettings::Mode::Open, QStringLiteral("Open image"), OpenPictureFilter(), 2, {}, false, {}};
  SavePictureDialog = {FileDialogSettings::Mode::Save,
                       QStringLiteral("Save image"),
                       SavePictureFilter(),
                       1,
                       SavePictureDefaultExt(),
                       true,
                       {}};
  OpenDialog = {FileDialogSettings::Mode::Open,
                QStringLiteral("Import markers from a text file"),
                kTextFilter,
                1,
                QStringLiteral("txt"),
                false,
                {}};
  SaveDialog = {FileDialogSettings::Mode::Save,
                QStringLiteral("Export markers to a text file"),
                kTextFilter,
                1,
                QStringLiteral("txt"),
                false,
                {}};

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The window may be made smaller than its controls, as any sizeable window.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  setCentralWidget(client);

  BuildPanel();
  ScrollBox1 = new ScrollBox(document_, client);
  ScrollBox1->setFont(SystemFont());
  ScrollBox1->UseBackgroundWork(background_);
  ScrollBox1->setMinimumSize(0, 0);
  ScrollBox1->SetCommandRunner([this](const std::function<void()>& work) { RunCommand(work); },
                               [this](const std::function<void()>& work) { guard_.RunOrJoin(work); });
  guard_.SetCancelCapture([this] { ScrollBox1->CancelCapture(); });
  arriving_ = new ArrivingPicture(
      document_, background_, [this](std::int32_t from, std::int32_t to) { ScrollBox1->RowsArrived(from, to); },
      [this] { ShowImageCaption(); },
      [this](const std::string& message) { guard_.AfterCommand([message] { throw Error(message); }); }, this);
  ScrollBox1->SetArrivingRows(
      [this] { return arriving_->HoldRows(); }, [this] { return arriving_->Arriving(); },
      [this](const Zoom& zoom, int& denominator) { return arriving_->OverviewFor(zoom, denominator); });
  BuildStatusBar();
  recovery_ = new RecoverySchedule(DefaultRecoveryFolder(), document_, this);
  // Never in a box: counting goes on with the markers in memory. The hint
  // panel says it once, and any menu hint replaces that; the indicator stays
  // until a write succeeds again.
  RecoveryIndicator = new QLabel(StatusBar);
  const int mark = kStatusBarHeight - 6;
  RecoveryIndicator->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(mark, mark));
  RecoveryIndicator->hide();
  StatusBar->SetPanelWidget(0, RecoveryIndicator);
  connect(recovery_, &RecoverySchedule::Failed, StatusBar, [this](const QString& text) {
    StatusBar->SetPanelText(0, text);
    RecoveryIndicator->setToolTip(text);
    RecoveryIndicator->show();
  });
  connect(recovery_, &RecoverySchedule::Recovered, StatusBar, [this] {
    RecoveryIndicator->hide();
    RecoveryIndicator->setToolTip(QString());
  });
  chooseKeptSet_ = [this](const std::vector<KeptSet>& sets) { return ChooseKeptSet(sets, this); };
  askClassNames_ = [this](const ClassNames& names) { return AskClassNames(names, document_.Look().Colours, this); };
  layout->addWidget(Panel1);
  layout->addWidget(ScrollBox1, 1);
  layout->addWidget(StatusBar);
  BuildMenu();
  BuildClassKeys();
  // The names of the last run.
  classNames_ = LoadClassNames();
  ApplyClassNames();
  connect(ScrollBox1, &ScrollBox::ZoomChanged, this, [this] { ShowRestingText(); });

  // The laid-out tab order: the view, then the tool panel's controls. Only
  // the view and the size field are tab stops, but Tab from a counter or
  // Clear all, which a click can focus, goes on from its place in this order.
  QWidget* const tabOrder[] = {ScrollBox1, ClearButton, CounterR, SizeSpinEdit, CounterG, CounterB, CounterK};
  for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) setTabOrder(tabOrder[i], tabOrder[i + 1]);
  ScrollBox1->setFocus(Qt::OtherFocusReason);
  // The wheel goes to the focused control wherever the pointer is.
  new WheelToFocus(this);
  new ReleaseRouter(this, ScrollBox1->viewport());
  new DeferredClose(this, guard_);

  document_.Subscribe(*this);
  move(kWindowPosition);
  resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
  FormCreate();
}

TForm1::~TForm1() {
  // The markers are about to go with the window.
  recovery_->KeepBeforeDiscard();
  // The members go before the base class deletes the children: from here on
  // no child reaches back into them. The document stays until the children
  // are gone.
  for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
  ScrollBox1->SetCommandRunner({});
  ScrollBox1->SetArrivingRows({}, {});
  delete arriving_;
  document_.Unsubscribe(*this);
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildPanel() {
  Panel1 = new QFrame(centralWidget());
  // The window's font, which the panel's controls inherit unless they name
  // another; the menu and the status bar keep the system's font.
  Panel1->setFont(SystemFont());
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->setFixedHeight(kPanelHeight);
  Panel1->setMinimumWidth(0);

  Label2 = new QLabel(QStringLiteral("Counters"), Panel1);
  Label2->setFont(SansSerifFont(11));
  Label2->move(8, 16);
  Label2->adjustSize();  // labels take the size of their text

  // Class by class: its counter field with its letter, then its button.
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    BuildCounter(cls);
    BuildClassButton(cls);
  }
  CounterR = counters_[0];
  CounterG = counters_[1];
  CounterB = counters_[2];
  CounterK = counters_[3];
  GroupClassButtons();
  BuildClearButton();
  BuildSizeField();
}

QPalette TForm1::ClassPalette(MarkerClass cls) const {
  QPalette classPalette = palette();
  const QColor shown = ShownClassColour(cls, document_.Look().Colours);
  classPalette.setColor(QPalette::WindowText, shown);
  classPalette.setColor(QPalette::ButtonText, shown);
  return classPalette;
}

void TForm1::ApplyClassColours() {
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    CounterLabel(cls)->setPalette(ClassPalette(cls));
    ClassButton(cls)->setPalette(ClassPalette(cls));
  }
}

void TForm1::ApplyClassNames() {
  // A class without a name keeps the laid-out letter and no tooltip, so an
  // unnamed window shows no pop-up hints.
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    const QString letter(QLatin1Char(ClassLetter(cls)));
    const std::string& given = classNames_.Given(cls);
    const QString name = QString::fromStdString(given);
    // Only a short name fits the button in place of the letter.
    const std::size_t length = CharacterCount(given);
    const QString text = length >= 1 && length <= 3 ? name : letter;
    // An ampersand in a name is shown, not taken as an access key: the class
    // buttons have none.
    ClassButton(cls)->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Three wide characters are set smaller until they fit the laid-out button.
    QFont font = Panel1->font();
    const int room = ClassButton(cls)->width() - 4;
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pixelSize() > 8)
      font.setPixelSize(font.pixelSize() - 1);
    ClassButton(cls)->setFont(font);
    const QString named = given.empty() ? QString() : name + QStringLiteral(" (") + letter + QLatin1Char(')');
    const QString counted = given.empty() ? QString() : QStringLiteral("Count of ") + named;
    ClassButton(cls)->setToolTip(PlainToolTip(named));
    CounterField(cls)->setToolTip(PlainToolTip(counted));
    CounterLabel(cls)->setToolTip(PlainToolTip(counted));
  }
}

QString TForm1::ClassButtonHint(MarkerClass cls) const {
  if (classNames_.Given(cls).empty()) return {};
  return QString::fromStdString(classNames_.Given(cls)) + QStringLiteral(" (") + QLatin1Char(ClassLetter(cls)) +
         QStringLiteral(", key ") + QString::number(Ordinal(cls) + 1) +
         QStringLiteral("): double click to name the classes");
}

void TForm1::SetClassNames(const ClassNames& names) {
  if (names == classNames_) return;
  classNames_ = names;
  ApplyClassNames();
  emit ClassNamesChanged();
}

void TForm1::BuildCounter(MarkerClass cls) {
  const auto index = static_cast<std::size_t>(Ordinal(cls));
  auto* counter = new QLineEdit(QStringLiteral("0"), Panel1);
  counter->setReadOnly(true);
  counter->setFocusPolicy(Qt::ClickFocus);  // no tab stop, but a click selects for copying
  counter->setFont(CounterFont());
  // One pixel of the edit's inner margin on each side goes to the digits, so
  // that the largest count fits the field without scrolling.
  counter->setTextMargins(-1, 0, -1, 0);
  QPalette face = counter->palette();
  face.setColor(QPalette::Base, palette().color(QPalette::Button));
  counter->setPalette(face);
  const QRect field(kCounterLefts[index], 8, 33, 21);
  counter->setGeometry(field);
  counter->installEventFilter(this);
  counters_[index] = counter;

  auto* label = new QLabel(QString(QLatin1Char(ClassLetter(cls))), Panel1);
  label->setPalette(ClassPalette(cls));
  label->setAlignment(Qt::AlignCenter);
  const QSize labelSize = kCounterLabelSizes[index];
  label->setGeometry(field.left() - labelSize.width() - kLabelSpacing,
                     field.top() + (field.height() - labelSize.height()) / 2, labelSize.width(), labelSize.height());
  counterLabels_[index] = label;
}

void TForm1::BuildClassButton(MarkerClass cls) {
  const auto index = static_cast<std::size_t>(Ordinal(cls));
  auto* button = new QToolButton(Panel1);
  button->setText(QString(QLatin1Char(ClassLetter(cls))));
  button->setPalette(ClassPalette(cls));
  button->setCheckable(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setGeometry(kClassButtonLefts[index], 8, 23, 22);
  button->installEventFilter(this);
  classButtons_[index] = button;
}

void TForm1::GroupClassButtons() {
  SpeedButtonR = classButtons_[0];
  SpeedButtonG = classButtons_[1];
  SpeedButtonB = classButtons_[2];
  SpeedButtonK = classButtons_[3];
  // One exclusive group: never all up, a click on the down button fires again.
  auto* group = new QButtonGroup(Panel1);
  group->setExclusive(true);
  for (QToolButton* b : classButtons_) group->addButton(b);
  SpeedButtonR->setChecked(true);
  const std::array<void (TForm1::*)(), kClassCount> classHandlers = {
      &TForm1::SpeedButtonRClick, &TForm1::SpeedButtonGClick, &TForm1::SpeedButtonBClick, &TForm1::SpeedButtonKClick};
  for (std::size_t i = 0; i < classButtons_.size(); ++i) {
    connect(classButtons_[i], &QToolButton::clicked, this, [this, handler = classHandlers[i]] {
      RunCommand([this, handler] { (this->*handler)(); });
      // The pointer over the picture shows the class it places.
      ScrollBox1->RefreshCursor();
      // The second click of a double click, once the first has selected.
      if (std::exchange(namingClick_, false)) RunCommand([this] { EditClassNames1Execute(); });
    });
  }
}

void TForm1::BuildClearButton() {
  ClearButton = new QPushButton(ClearGlyph(), QStringLiteral("Clear all"), Panel1);
  ClearButton->setIconSize(QSize(18, 18));
  ClearButton->setFont(SansSerifFont(13));
  ClearButton->setFocusPolicy(Qt::ClickFocus);
  ClearButton->setAutoDefault(false);
  ClearButton->setGeometry(408, 8, 81, 25);
  connect(ClearButton, &QPushButton::clicked, this, [this] { RunCommand([this] { ClearButtonClick(); }); });
}

void TForm1::BuildSizeField() {
  Label1 = new QLabel(QStringLiteral("Point size"), Panel1);
  Label1->setFont(SansSerifFont(11));
  Label1->setGeometry(504, 16, 45, 13);

  SizeSpinEdit = new SpinEdit(kMinSize, kMaxSize, 1, Panel1);
  SizeSpinEdit->SetValue(document_.MarkerSize());
  SizeSpinEdit->setGeometry(552, 8, 65, 26);
  SizeSpinEdit->Editor()->installEventFilter(this);
  // A command that moves the focus corrects the field on the way; the markers
  // follow as part of that command. The arrows do not step while a command runs.
  connect(SizeSpinEdit, &SpinEdit::Changed, this, [this] { guard_.RunOrJoin([this] { SizeSpinEditChange(); }); });
  SizeSpinEdit->SetStepAllowed([this] { return !guard_.Busy(); });
}

void TForm1::BuildStatusBar() {
  StatusBar = new PanelStatusBar({kClientWidth - kReadoutWidth, 50, 50, 50, 0}, centralWidget());
  StatusBar->setFixedHeight(kStatusBarHeight);
  StatusBar->setFont(StatusBarFont());
  StatusBar->setMinimumWidth(0);
  connect(ScrollBox1, &ScrollBox::Readout, StatusBar,
          [this](const QString& r, const QString& g, const QString& b, const QString& position) {
            StatusBar->SetPanelText(1, r);
            StatusBar->SetPanelText(2, g);
            StatusBar->SetPanelText(3, b);
            StatusBar->SetPanelText(4, position);
          });
}

QAction* TForm1::AddMenuEntry(QMenu* menu, const QString& caption, const QKeySequence& shortcut, const QString& hint,
                              void (TForm1::*handler)()) {
  QAction* action = menu->addAction(caption);
  action->setShortcut(shortcut);
  action->setData(hint);
  connect(action, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
  return action;
}

void TForm1::WatchMenu(QMenu* menu, const QString& hint) {
  menu->menuAction()->setData(hint);
  connect(menu, &QMenu::aboutToShow, this, [this, hint] { ShowHint(hint); });
  connect(menu, &QMenu::hovered, this, [this](QAction* action) { ShowHint(action->data().toString()); });
  connect(menu, &QMenu::aboutToHide, this, [this] {
    hintShowing_ = false;
    ShowRestingText();
  });
}

void TForm1::ShowHint(const QString& hint) {
  hintShowing_ = true;
  StatusBar->SetPanelText(0, LongHint(hint));
}

void TForm1::ShowRestingText() {
  if (hintShowing_) return;
  if (!ScrollBox1->MarkersShown()) {
    StatusBar->SetPanelText(0, QStringLiteral("Markers hidden"));
    return;
  }
  const Zoom& zoom = ScrollBox1->CurrentZoom();
  StatusBar->SetPanelText(
      0, zoom.IsActualSize() ? QString() : QStringLiteral("Zoom %1%").arg(static_cast<qlonglong>(zoom.Percent())));
}

void TForm1::BuildClassKeys() {
  // Window-wide keys; the size field takes digits itself (a line edit claims
  // plain printable keys before shortcuts), so there they are typed.
  for (int i = 0; i < kClassCount; ++i) {
    auto* key = new QAction(this);
    key->setShortcut(QKeySequence(Qt::Key_1 + i));
    key->setShortcutContext(Qt::WindowShortcut);
    connect(key, &QAction::triggered, this, [this, i] { ClassButton(static_cast<MarkerClass>(i))->click(); });
    addAction(key);
    classKeys_[static_cast<std::size_t>(i)] = key;
  }
}

std::unique_ptr<WorkProgress> TForm1::ProgressFor(const QAction* entry) {
  return std::make_unique<WorkProgress>(this, title_, LongHint(entry->data().toString()), progressDelay_);
}

void TForm1::BuildMenu() {
  MainMenu1 = menuBar();
  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  WatchMenu(File1, QStringLiteral("File related commands"));
  FileOpenItem = AddMenuEntry(File1, QStringLiteral("&Open image"), QKeySequence(Qt::CTRL | Qt::Key_O),
                              QStringLiteral("Open image|Open image file"), &TForm1::FileOpen1Execute);
  FileOpenMaskItem = AddMenuEntry(File1, QStringLiteral("Open mask bitmap"), {},
                                  QStringLiteral("Open mask|Open mask bitmap"), &TForm1::FileOpenMaskItemClick);
  FileOpenTextFile =
      AddMenuEntry(File1, QStringLiteral("&Import markers from text"), QKeySequence(Qt::CTRL | Qt::Key_I),
                   QStringLiteral("Import markers|Import markers from a text file"), &TForm1::FileOpenTextFileClick);
  FileSaveBitmapItem = AddMenuEntry(File1, QStringLiteral("&Save image"), QKeySequence(Qt::CTRL | Qt::Key_S),
                                    QStringLiteral("Save image|Save image to a file"), &TForm1::FileSaveBitmap1Execute);
  FileSaveMaskItem =
      AddMenuEntry(File1, QStringLiteral("Save markers as a bitmap"), {},
                   QStringLiteral("Save mask|Save an image with new markers on an empty (white) background"),
                   &TForm1::FileSaveMaskItemClick);
  FileSaveTextFile =
      AddMenuEntry(File1, QStringLiteral("&Export markers to text"), QKeySequence(Qt::CTRL | Qt::Key_E),
                   QStringLiteral("Export markers|Export markers to a text file"), &TForm1::FileSaveTextFileClick);
  N1 = File1->addSeparator();
  FileExitItem = AddMenuEntry(File1, QStringLiteral("E&xit"), {}, QStringLiteral("Exit|Exit application"),
                              &TForm1::FileExit1Execute);
  BuildEditMenu();
  View1 = MainMenu1->addMenu(QStringLiteral("&View"));
  WatchMenu(View1, QStringLiteral("View related commands"));
  ViewZoomInItem = AddMenuEntry(View1, QStringLiteral("Zoom &in"), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                QStringLiteral("Zoom in|Enlarge the view of the picture"), &TForm1::ViewZoomInExecute);
  // Control with = zooms in too: the same key as + without Shift.
  ViewZoomInItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  ViewZoomOutItem =
      AddMenuEntry(View1, QStringLiteral("Zoom &out"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
                   QStringLiteral("Zoom out|Reduce the view of the picture"), &TForm1::ViewZoomOutExecute);
  ViewActualSizeItem =
      AddMenuEntry(View1, QStringLiteral("&Actual size"), QKeySequence(Qt::CTRL | Qt::Key_0),
                   QStringLiteral("Actual size|Show the picture at its actual size"), &TForm1::ViewActualSizeExecute);
  ViewFitItem =
      AddMenuEntry(View1, QStringLiteral("&Fit to window"), QKeySequence(Qt::CTRL | Qt::Key_9),
                   QStringLiteral("Fit to window|Fit the whole picture into the window"), &TForm1::ViewFitExecute);
  BuildMarkerViewMenu();
  BuildGoMenu();
  Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
  WatchMenu(Help1, QStringLiteral("Help topics"));
  HelpAboutItem = AddMenuEntry(Help1, QStringLiteral("&About..."), {},
                               QStringLiteral("About|Displays program information, version number, and copyright"),
                               &TForm1::HelpAbout1Execute);
}

void TForm1::BuildEditMenu() {
  Edit1 = MainMenu1->addMenu(QStringLiteral("&Edit"));
  WatchMenu(Edit1, QStringLiteral("Edit related commands"));
  EditUndoItem = AddMenuEntry(Edit1, QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                              QStringLiteral("Undo|Undo the last change of the markers"), &TForm1::EditUndo1Execute);
  EditRedoItem = AddMenuEntry(Edit1, QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                              QStringLiteral("Redo|Redo the last change undone"), &TForm1::EditRedo1Execute);
  EditRedoItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  N2 = Edit1->addSeparator();
  EditRestoreItem = AddMenuEntry(Edit1, QStringLiteral("Restore &markers..."), {},
                                 QStringLiteral("Restore markers|Restore a set of markers kept for recovery"),
                                 &TForm1::EditRestore1Execute);
  N3 = Edit1->addSeparator();
  EditClassNamesItem =
      AddMenuEntry(Edit1, QStringLiteral("Class &names..."), {},
                   QStringLiteral("Class names|Name the four classes for their buttons, counters and counts"),
                   &TForm1::EditClassNames1Execute);
  UpdateEditMenu();
}

void TForm1::UpdateEditMenu() {
  const UndoHistory& history = document_.History();
  const auto caption = [](const char* verb, const UndoStep* step) {
    QString text = QString::fromLatin1(verb);
    if (step) {
      const std::string_view name = StepName(step->Kind);
      text += QLatin1Char(' ') + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    return text;
  };
  EditUndoItem->setText(caption("&Undo", history.CanUndo() ? &history.NextUndo() : nullptr));
  EditUndoItem->setEnabled(history.CanUndo());
  EditRedoItem->setText(caption("&Redo", history.CanRedo() ? &history.NextRedo() : nullptr));
  EditRedoItem->setEnabled(history.CanRedo());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    if (watched != ClassButton(cls)) continue;
    switch (event->type()) {
      case QEvent::MouseButtonPress: namingClick_ = false; break;
      case QEvent::MouseButtonDblClick:
        // Passed on, the button takes it as a press; its click then names.
        namingClick_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        break;
      case QEvent::Enter:
        if (!hintShowing_ && !ClassButtonHint(cls).isEmpty()) StatusBar->SetPanelText(0, ClassButtonHint(cls));
        break;
      case QEvent::Leave:
        if (!ClassButtonHint(cls).isEmpty() && StatusBar->PanelText(0) == ClassButtonHint(cls)) ShowRestingText();
        break;
      default: break;
    }
  }
  // A line edit would take Control with E (and other letters) as an editing
  // key; the menu's shortcuts must work wherever the focus is.
  if (event->type() == QEvent::ShortcutOverride) {
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    if (MenusHaveShortcut(MainMenu1, pressed)) {
      event->ignore();
      return true;
    }
    // The class keys work in the read-only counter fields, not in the size field.
    if (watched != SizeSpinEdit->Editor()) {
      for (QAction* key : classKeys_) {
        if (key && key->shortcut() == pressed) {
          event->ignore();
          return true;
        }
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Exit and the close box end the run without a question; the markers are
  // kept for recovery first, and in a folder session in their marker file.
  recovery_->KeepBeforeDiscard();
  session_->Finish();
  QMainWindow::closeEvent(event);
}

void TForm1::DocumentChanged(const DocumentChange& change) {
  for (int i = 0; i < kClassCount; ++i) {
    const auto cls = static_cast<MarkerClass>(i);
    if (change.Counters[static_cast<std::size_t>(i)])
      CounterField(cls)->setText(QString::number(document_.Markers().Counter(cls)));
  }
  // A size put back by Undo or Redo; a typed one is in the field already.
  if (change.MarkerSize && SizeSpinEdit->Value() != document_.MarkerSize()) {
    followingSize_ = true;
    SizeSpinEdit->SetValue(document_.MarkerSize());
    followingSize_ = false;
  }
  if (change.History) UpdateEditMenu();
}

void TForm1::FormCreate() {
  document_.ClearMarkers();
  setWindowTitle(QStringLiteral("[Empty] - ") + title_);
}

void TForm1::FormResize() {
  // The client area is the window's width unless the counts panel shows beside it.
  const int client = centralWidget() ? centralWidget()->width() : width();
  if (StatusBar) StatusBar->SetPanelWidth(0, std::max(0, client - kReadoutWidth));
}

void TForm1::FileExit1Execute() { close(); }

void TForm1::ClearButtonClick() {
  document_.ClearMarkers();
  ScrollBox1->setFocus(Qt::OtherFocusReason);
}

void TForm1::ViewZoomInExecute() { ScrollBox1->SetZoom(ScrollBox1->CurrentZoom().StepIn()); }
void TForm1::ViewZoomOutExecute() { ScrollBox1->SetZoom(ScrollBox1->CurrentZoom().StepOut()); }
void TForm1::ViewActualSizeExecute() { ScrollBox1->SetZoom(Zoom()); }
void TForm1::ViewFitExecute() { ScrollBox1->SetZoom(ScrollBox1->FitZoom()); }
void TForm1::ViewShowMarkersExecute() { ScrollBox1->SetMarkersShown(ViewShowMarkersItem->isChecked()); }

void TForm1::BuildMarkerViewMenu() {
  View1->addSeparator();
  const auto choice = [this](QMenu* menu, QActionGroup* group, const QString& caption, const QString& hint,
                             const std::function<MarkerLook(MarkerLook)>& pick) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    action->setData(hint);
    group->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, pick] { RunCommand([this, pick] { ChooseMarkerLook(pick(document_.Look())); }); });
    return action;
  };
  const auto style = [](MarkerStyle s) {
    return [s](MarkerLook look) {
      look.Style = s;
      return look;
    };
  };
  const auto colours = [](ClassColours c) {
    return [c](MarkerLook look) {
      look.Colours = c;
      return look;
    };
  };
  ViewMarkerStyle1 = View1->addMenu(QStringLiteral("Marker &style"));
  WatchMenu(ViewMarkerStyle1, QStringLiteral("Marker style|How markers are outlined on screen and in saved images"));
  auto* styles = new QActionGroup(ViewMarkerStyle1);
  ViewStyleStandardItem = choice(ViewMarkerStyle1, styles, QStringLiteral("&Standard"),
                                 QStringLiteral("Standard|Markers with a black outline"), style(MarkerStyle::Standard));
  ViewStyleContrastItem =
      choice(ViewMarkerStyle1, styles, QStringLiteral("&Contrast"),
             QStringLiteral("Contrast|A white ring around the black outline, so markers show on any picture"),
             style(MarkerStyle::Contrast));
  ViewClassColours1 = View1->addMenu(QStringLiteral("&Class colours"));
  WatchMenu(ViewClassColours1, QStringLiteral("Class colours|The colours markers of each class are shown in"));
  auto* sets = new QActionGroup(ViewClassColours1);
  ViewColoursStandardItem =
      choice(ViewClassColours1, sets, QStringLiteral("&Standard"),
             QStringLiteral("Standard|Red, green, blue and black"), colours(ClassColours::Standard));
  ViewColoursSafeItem = choice(
      ViewClassColours1, sets, QStringLiteral("Colour-&blind safe"),
      QStringLiteral("Colour-blind safe|Scarlet, bluish green, blue and black, told apart with any colour vision"),
      colours(ClassColours::Safe));
  ViewShowMarkersItem = AddMenuEntry(View1, QStringLiteral("Show &markers"), QKeySequence(Qt::CTRL | Qt::Key_H),
                                     QStringLiteral("Show markers|Show or hide the markers; holding H hides them too"),
                                     &TForm1::ViewShowMarkersExecute);
  ViewShowMarkersItem->setCheckable(true);
  ViewShowMarkersItem->setChecked(true);
  new HoldKey(Qt::Key_H, *this, [this](bool held) { ScrollBox1->SetMarkersHeld(held); });
  connect(ScrollBox1, &ScrollBox::MarkersShownChanged, this, [this] { ShowRestingText(); });
  connect(ScrollBox1, &ScrollBox::PressWhileHidden, this, [this] {
    StatusBar->SetPanelText(0, QStringLiteral("Markers hidden: clicks leave them alone until they are shown"));
  });
  // The look of the last run; nothing is stored until the user picks one.
  ShowMarkerLook(LoadMarkerLook());

  View1->addSeparator();
  ViewAdjustDisplayItem = AddMenuEntry(
      View1, QStringLiteral("Adjust &display..."), {},
      QStringLiteral("Adjust display|Black point, white point, gamma and channel of the picture, on screen and saved"),
      &TForm1::ViewAdjustDisplayExecute);
  // A mapping kept for every picture applies from the first one on.
  const DisplayChoice display = LoadDisplayChoice();
  document_.SetDisplayKept(display.Kept);
  if (display.Kept) document_.SetDisplay(display.Mapping);
}

void TForm1::ViewAdjustDisplayExecute() {
  if (!DisplayWindow1) {
    DisplayWindow1 = new DisplayWindow(
        document_, [this](const std::function<void()>& change) { RunCommand(change); }, this);
    // Beside the main window, where it hides nothing of the picture.
    const QRect frame = frameGeometry();
    DisplayWindow1->adjustSize();
    DisplayWindow1->move(frame.right() + 8, frame.top());
  }
  DisplayWindow1->show();
  DisplayWindow1->raise();
}

void TForm1::ChooseMarkerLook(const MarkerLook& look) {
  ShowMarkerLook(look);
  StoreMarkerLook(look);
  session_->KeepMarkerLook(look);
}

void TForm1::ShowMarkerLook(const MarkerLook& look) {
  document_.SetMarkerLook(look);
  ScrollBox1->LookChanged();
  ApplyClassColours();
  (look.Style == MarkerStyle::Contrast ? ViewStyleContrastItem : ViewStyleStandardItem)->setChecked(true);
  (look.Colours == ClassColours::Safe ? ViewColoursSafeItem : ViewColoursStandardItem)->setChecked(true);
}

void TForm1::SpeedButtonRClick() { document_.SetCurrentClass(MarkerClass::R); }
void TForm1::SpeedButtonGClick() { document_.SetCurrentClass(MarkerClass::G); }
void TForm1::SpeedButtonBClick() { document_.SetCurrentClass(MarkerClass::B); }
void TForm1::SpeedButtonKClick() { document_.SetCurrentClass(MarkerClass::K); }

void TForm1::SizeSpinEditChange() {
  if (followingSize_) return;
  document_.ResizeMarkers(SizeSpinEdit->Value());
}

void TForm1::FileOpen1Execute() {
  if (!Execute(OpenPictureDialog, dialogs_)) return;
  OpenImageFile(OpenPictureDialog.FileName);
}

void TForm1::OpenImageFile(const QString& fileName) {
  OpenPictureDialog.FileName = fileName;
  // A picture opened on its own ends the folder session, its markers written first.
  session_->Close();
  // The rows the view shows at 100 % come first.
  const ScreenRect visible = ScrollBox1->VisibleScreenRect();
  arriving_->Open(LocalPath(fileName), static_cast<std::int32_t>(ClampTo(visible.Top + visible.Height, 0, INT32_MAX)),
                  ProgressFor(FileOpenItem).get());
  // Every picture opened starts at 100 %.
  ScrollBox1->SetZoom(Zoom());
  setWindowTitle(fileName + QStringLiteral(" - ") + title_);
}

void TForm1::ShowImageCaption() {
  const std::string& name = document_.ImageName();
  setWindowTitle(name.empty() ? QStringLiteral("[Empty] - ") + title_
                              : QFile::decodeName(QByteArray::fromStdString(name)) + QStringLiteral(" - ") + title_);
}

void TForm1::FileOpenMaskItemClick() {
  DialogOverride mask(OpenPictureDialog, QStringLiteral("Open mask bitmap"), MaskFilter());
  if (!Execute(OpenPictureDialog, dialogs_)) return;
  OpenMaskFile(OpenPictureDialog.FileName);
}

void TForm1::OpenMaskFile(const QString& fileName) {
  OpenPictureDialog.FileName = fileName;
  // The mask is drawn over the whole picture.
  arriving_->WaitWhole(ProgressFor(FileOpenMaskItem).get());
  document_.OpenMask(LocalPath(fileName), ProgressFor(FileOpenMaskItem).get());
}

void TForm1::FileSaveBitmap1Execute() {
  if (!Execute(SavePictureDialog, dialogs_)) return;
  // Every pixel is written.
  arriving_->WaitWhole(ProgressFor(FileSaveBitmapItem).get());
  document_.SaveImage(LocalPath(SavePictureDialog.FileName), ProgressFor(FileSaveBitmapItem).get());
}

void TForm1::FileSaveMaskItemClick() {
  DialogOverride markerBitmap(SavePictureDialog, QStringLiteral("Save markers as a bitmap"), MarkerBitmapFilter());
  if (!Execute(SavePictureDialog, dialogs_)) return;
  // Only a BMP can hold the marker bitmap: ask again until the name is one.
  std::optional<std::string> problem = MarkerBitmapNameProblem(LocalPath(SavePictureDialog.FileName));
  while (problem) {
    messages_.ShowMessage(title_, QString::fromStdString(*problem));
    if (Execute(SavePictureDialog, dialogs_)) problem = MarkerBitmapNameProblem(LocalPath(SavePictureDialog.FileName));
  }
  document_.SaveMarkerBitmap(LocalPath(SavePictureDialog.FileName), ProgressFor(FileSaveMaskItem).get());
}

void TForm1::FileOpenTextFileClick() {
  if (!Execute(OpenDialog, dialogs_)) return;
  ImportMarkerFile(OpenDialog.FileName);
}

void TForm1::ImportMarkerFile(const QString& fileName) {
  OpenDialog.FileName = fileName;
  document_.ImportMarkers(LocalPath(fileName), ProgressFor(FileOpenTextFile).get());
}

void TForm1::FileSaveTextFileClick() {
  if (!Execute(SaveDialog, dialogs_)) return;
  document_.ExportMarkers(LocalPath(SaveDialog.FileName));
}

void TForm1::HelpAbout1Execute() {
  if (AboutBox) AboutBox->ShowModal();
}

void TForm1::EditClassNames1Execute() {
  const std::optional<ClassNames> chosen = askClassNames_(classNames_);
  if (!chosen || *chosen == classNames_) return;
  SetClassNames(*chosen);
  StoreClassNames(*chosen);
}

void TForm1::RevealEffect(const StepEffect& effect) {
  const std::span<const Marker> changed =
      effect.Count > 0 ? document_.Markers().Markers().subspan(static_cast<std::size_t>(effect.First - 1), effect.Count)
                       : effect.Removed;
  ScrollBox1->Reveal(changed);
}

void TForm1::EditUndo1Execute() { RevealEffect(document_.Undo()); }

void TForm1::EditRedo1Execute() { RevealEffect(document_.Redo()); }

void TForm1::EditRestore1Execute() {
  RecoveryKeeper& keeper = recovery_->Keeper();
  keeper.Flush();
  const std::vector<KeptSet> sets = keeper.Store().List();
  const std::optional<std::size_t> chosen = chooseKeptSet_(sets);
  if (!chosen || *chosen >= sets.size()) return;
  // The markers present are kept as a set of their own before they go. The
  // set comes back onto the picture it was counted on, opened when another is.
  const KeptSet& set = sets[*chosen];
  // The kept set's picture may take the place of the one arriving.
  arriving_->WaitWhole(ProgressFor(EditRestoreItem).get());
  const std::string before = document_.ImageName();
  // A set counted on another picture takes the window out of the folder session.
  if (set.Image != before) session_->Close();
  document_.RestoreMarkers(keeper.Store().PathOf(set), set.Image, ProgressFor(EditRestoreItem).get());
  if (document_.ImageName() == before) return;
  const QString fileName = QFile::decodeName(QByteArray::fromStdString(document_.ImageName()));
  OpenPictureDialog.FileName = fileName;
  // As after Open image: the picture starts at 100 %.
  ScrollBox1->SetZoom(Zoom());
  setWindowTitle(fileName + QStringLiteral(" - ") + title_);
}

}  // namespace punctara
