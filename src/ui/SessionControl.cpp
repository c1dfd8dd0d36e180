// The folder session as the window drives it.
#include "SessionControl.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTableView>
#include <chrono>

#include "ArrivingPicture.h"
#include "ClassNamesSettings.h"
#include "CountsPanel.h"
#include "DisplaySettings.h"
#include "MarkerLookSettings.h"
#include "MessageSink.h"
#include "PanelStatusBar.h"
#include "ScrollBox.h"
#include "Unit1.h"
#include "WorkProgress.h"
#include "common/Clamp.h"
#include "common/Error.h"
#include "session/FolderListing.h"

namespace punctara {

namespace {
std::string LocalPath(const QString& name) { return QFile::encodeName(name).toStdString(); }
QString Shown(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }
QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

CountsRow PanelRow(const PictureRow& row) {
  CountsRow panel;
  panel.Name = Shown(row.Name);
  panel.Visited = row.Visited;
  if (row.Unreadable) {
    panel.Kind = CountsRow::State::Unreadable;
  } else if (!row.Known) {
    panel.Kind = CountsRow::State::Pending;
  } else if (row.Counts.Failed) {
    panel.Kind = CountsRow::State::MarkersUnreadable;
  } else {
    panel.Kind = CountsRow::State::Counted;
    panel.Counts = row.Counts.Counts;
  }
  return panel;
}
}  // namespace

SessionControl::SessionControl(TForm1& form, Document& document, BackgroundWork& work, MessageSink& messages,
                               const QString& title)
    : QObject(&form),
      form_(form),
      document_(document),
      messages_(messages),
      title_(title),
      work_(work),
      self_(std::make_shared<SessionControl*>(this)) {
  panel_ = new CountsPanel(&form);
  panel_->hide();
  form.addDockWidget(Qt::RightDockWidgetArea, panel_);
  panel_->hide();
  connect(panel_, &CountsPanel::PictureChosen, this,
          [this](int row) { form_.RunCommand([this, row] { GoTo(static_cast<std::size_t>(row)); }); });
  writeTimer_.setSingleShot(true);
  connect(&writeTimer_, &QTimer::timeout, this, &SessionControl::WriteDue);
  rescanTimer_.setInterval(kRescanMilliseconds);
  connect(&rescanTimer_, &QTimer::timeout, this, &SessionControl::RescanAhead);
  form.installEventFilter(this);
  // Panel 0 follows the client area, which the panel narrows.
  central_ = form.centralWidget();
  central_->installEventFilter(this);
  document_.Subscribe(*this);
}

SessionControl::~SessionControl() {
  document_.Unsubscribe(*this);
  *self_ = nullptr;
  writeTimer_.stop();
  rescanTimer_.stop();
  ahead_ = {};
  session_.reset();  // writes what waits
}

void SessionControl::Open(const QString& folder) {
  // A new session is made before the running one goes, so a folder that
  // cannot be opened leaves that one as it was.
  auto writeReport = [self = std::weak_ptr<SessionControl*>(self_)](const std::string& failure) {
    QMetaObject::invokeMethod(
        qApp,
        [self, failure] {
          if (const auto alive = self.lock(); alive && *alive && !failure.empty()) (*alive)->ShowNotice(Utf8(failure));
        },
        Qt::QueuedConnection);
  };
  const std::string path = LocalPath(folder);
  // The folder open already: its lock is this window's own.
  if (session_ && session_->Folder() == LocalPath(QFileInfo(folder).absoluteFilePath())) return;
  if (session_) {
    // The markers of the picture left are written before the folder changes.
    session_->End();
  }
  auto next = std::make_unique<FolderSession>(document_, work_, path, writeReport);
  writeTimer_.stop();
  ahead_ = {};
  session_.reset();
  session_ = std::move(next);
  ++opened_;
  // Told after the session, which marks the markers to be written, so the
  // write's timer finds them waiting.
  document_.Unsubscribe(*this);
  document_.Subscribe(*this);
  // A folder's own names stand for it on every machine; a folder without
  // names takes the ones the window shows.
  if (session_->Names().AnyGiven())
    form_.SetClassNames(session_->Names());
  else
    SetClassNames(form_.CurrentClassNames());
  ShowKeptChoices();
  FillPanel();
  if (!panelShownOnce_) {
    // The panel takes its room beside the view rather than from it.
    panelShownOnce_ = true;
    form_.resize(form_.width() + panel_->PreferredWidth(), form_.height());
  }
  panel_->show();
  form_.resizeDocks({panel_}, {panel_->PreferredWidth()}, Qt::Horizontal);
  rescanTimer_.start();
  // Said once in panel 0; the status bar's tooltip keeps the whole text
  // while the session lasts, as panel 0 may be too narrow for it.
  const QString notice = Utf8(session_->Notice());
  form_.StatusBar->setToolTip(notice);
  if (!notice.isEmpty()) ShowNotice(notice);
  emit StateChanged();
  ReadCounts();
  // The panel shows before the first picture is read, so a folder of large
  // pictures opens at once.
  QTimer::singleShot(0, this, [this, opened = session_.get()] { ArriveFirst(opened); });
}

void SessionControl::ArriveFirst(const FolderSession* opened) {
  bool ran = false;
  form_.RunCommand([&] {
    ran = true;
    if (session_.get() == opened && !session_->Current()) Travel(session_->StartIndex(), Direction::Forward);
  });
  // Another command (a dialog) was under way: once it has ended.
  if (!ran) QTimer::singleShot(50, this, [this, opened] { ArriveFirst(opened); });
}

void SessionControl::Close() {
  if (!session_) return;
  writeTimer_.stop();
  rescanTimer_.stop();
  ahead_ = {};
  KeepDisplay();
  session_->End();
  session_.reset();
  // The folder's names and choices leave with it: the user's own come back.
  form_.SetClassNames(LoadClassNames());
  ShowUsersChoices();
  panel_->Model().SetRows({});
  panel_->hide();
  form_.StatusBar->setToolTip(QString());
  emit StateChanged();
}

void SessionControl::Finish() {
  if (!session_) return;
  writeTimer_.stop();
  KeepDisplay();
  session_->End();
}

bool SessionControl::CanGoNext() const { return session_ && session_->NextIndex().has_value(); }
bool SessionControl::CanGoPrevious() const { return session_ && session_->PreviousIndex().has_value(); }

void SessionControl::Next() {
  if (session_) Travel(session_->NextIndex(), Direction::Forward);
}

void SessionControl::Previous() {
  if (session_) Travel(session_->PreviousIndex(), Direction::Backward);
}

void SessionControl::First() {
  if (session_ && session_->Count() > 0) Travel(0, Direction::Forward);
}

void SessionControl::Last() {
  if (session_ && session_->Count() > 0) Travel(session_->Count() - 1, Direction::Backward);
}

void SessionControl::GoTo(std::size_t index) {
  if (session_ && index < session_->Count()) Travel(index, Direction::None);
}

void SessionControl::Travel(std::optional<std::size_t> target, Direction direction) {
  while (target && session_) {
    if (session_->Current() == target) return;
    const std::string path = session_->PicturePath(*target);
    // The picture opens as Open image opens one: decoded ahead already or
    // still arriving, its rows show as they come. Whether it opens at all is
    // known once its size is, before anything changes.
    ArrivingPicture::Ahead picture;
    try {
      if (ahead_ && ahead_.Path() == path) {
        picture = std::move(ahead_);
        form_.Arriving().WaitForSize(picture);
      } else {
        ahead_ = {};
        // The read of a picture not decoded ahead shows its progress as Open image's does.
        const auto progress = std::make_unique<WorkProgress>(&form_, title_, QStringLiteral("Open image file"));
        picture = form_.Arriving().Begin(path, RowsInView(), progress.get());
      }
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      session_->MarkUnreadable(*target, FailureMessage(failure).value_or(std::string()));
      UpdateRow(*target);
      Report(failure);
      emit StateChanged();
      target = PastFailed(*target, direction);
      continue;
    }
    try {
      session_->Show(*target, [&] { form_.Arriving().Show(std::move(picture)); });
    } catch (...) {
      // The picture is shown; its marker file could not be read.
      const std::exception_ptr failure = std::current_exception();
      if (session_->Current() == target) Arrived(direction);
      Report(failure);
      return;
    }
    Arrived(direction);
    return;
  }
}

std::optional<std::size_t> SessionControl::PastFailed(std::size_t failed, Direction direction) const {
  // Past the picture that failed, in the direction of travel.
  if (direction == Direction::Forward) {
    for (std::size_t i = failed + 1; i < session_->Count(); ++i)
      if (!session_->Rows()[i].Unreadable) return i;
  } else if (direction == Direction::Backward) {
    for (std::size_t i = failed; i-- > 0;)
      if (!session_->Rows()[i].Unreadable) return i;
  }
  return std::nullopt;
}

std::int32_t SessionControl::RowsInView() const {
  const ScreenRect visible = form_.ScrollBox1->VisibleScreenRect();
  return static_cast<std::int32_t>(ClampTo(std::int64_t{visible.Top} + visible.Height, 0, INT32_MAX));
}

void SessionControl::Arrived(Direction direction) {
  const std::size_t index = *session_->Current();
  const QString fileName = Shown(session_->PicturePath(index));
  form_.OpenPictureDialog.FileName = fileName;
  // As after Open image: the picture starts at 100 %.
  form_.ScrollBox1->SetZoom(Zoom());
  form_.setWindowTitle(fileName + QStringLiteral(" - ") + title_);
  // The rows before and after may have changed too (visited, the row left).
  for (std::size_t i = 0; i < session_->Count(); ++i) {
    const CountsRow& shown = panel_->Model().Rows()[i];
    if (shown.Visited != session_->Rows()[i].Visited || i == index) UpdateRow(i);
  }
  panel_->ShowCurrent(static_cast<int>(index));
  PrefetchAhead(direction == Direction::None ? Direction::Forward : direction);
  emit StateChanged();
}

void SessionControl::PrefetchAhead(Direction direction) {
  const std::optional<std::size_t> next =
      direction == Direction::Backward ? session_->PreviousIndex() : session_->NextIndex();
  if (!next) {
    ahead_ = {};
    return;
  }
  const std::string path = session_->PicturePath(*next);
  if (ahead_ && ahead_.Path() == path) return;
  // A picture that will not open is found, and told, when the user goes there.
  ahead_ = form_.Arriving().StartAhead(path, RowsInView());
}

void SessionControl::FillPanel() {
  std::vector<CountsRow> rows;
  rows.reserve(session_->Count());
  for (std::size_t i = 0; i < session_->Count(); ++i) rows.push_back(PanelRow(session_->Row(i)));
  panel_->Model().SetRows(std::move(rows));
  panel_->Model().SetClassNames(session_->Names());
  if (const auto current = session_->Current()) panel_->ShowCurrent(static_cast<int>(*current));
}

void SessionControl::UpdateRow(std::size_t index) {
  const CountsRow row = PanelRow(session_->Row(index));
  CountsModel& model = panel_->Model();
  const int at = static_cast<int>(index);
  model.SetVisited(at, row.Visited);
  model.SetCounts(at, row.Counts, row.Kind);
}

void SessionControl::DocumentChanged(const DocumentChange& change) {
  if (session_ && change.Display) KeepDisplay();
  if (!session_ || !session_->Current()) return;
  if (change.CountersChanged()) {
    ClassCounts counts{};
    for (int c = 0; c < kClassCount; ++c)
      counts[static_cast<std::size_t>(c)] = document_.Markers().Counter(static_cast<MarkerClass>(c));
    panel_->Model().SetCounts(static_cast<int>(*session_->Current()), counts);
  }
  if (change.MarkersChanged()) ScheduleWrite();
}

void SessionControl::ScheduleWrite() {
  if (writeTimer_.isActive() || !session_) return;
  const auto due = session_->DueIn(MarkerKeeper::Clock::now());
  if (!due) return;
  writeTimer_.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*due).count()));
}

void SessionControl::WriteDue() {
  if (!session_) return;
  session_->WriteDue(MarkerKeeper::Clock::now());
  ScheduleWrite();
}

void SessionControl::ReadCounts() {
  session_->ReadCountsAhead(
      [self = std::weak_ptr<SessionControl*>(self_)](std::shared_ptr<const FolderCountsResult> result) {
        QMetaObject::invokeMethod(
            qApp,
            [self, result] {
              const auto alive = self.lock();
              if (!alive || !*alive) return;
              SessionControl& control = **alive;
              if (control.session_ && control.session_->TakeCounts(*result)) control.FillPanel();
            },
            Qt::QueuedConnection);
      });
}

void SessionControl::Rescan() {
  if (session_) Listed(session_->Rescan());
}

void SessionControl::RescanAhead() {
  if (!session_ || listing_) return;
  listing_ = true;
  work_.Post(WorkPriority::Ahead, [self = std::weak_ptr<SessionControl*>(self_), folder = session_->Folder(),
                                   opened = opened_](const WorkTicket&) {
    std::optional<std::vector<std::string>> listing;
    try {
      listing = ListFolderPictures(folder);
    } catch (...) {
      // A folder that cannot be read now changes nothing.
    }
    QMetaObject::invokeMethod(
        qApp,
        [self, opened, listing = std::move(listing)]() mutable {
          const auto alive = self.lock();
          if (!alive || !*alive) return;
          SessionControl& control = **alive;
          control.listing_ = false;
          // A listing for a session since closed is dropped.
          if (!listing || !control.session_ || control.opened_ != opened) return;
          control.form_.RunCommand([&] { control.Listed(control.session_->ApplyListing(std::move(*listing))); });
        },
        Qt::QueuedConnection);
  });
}

void SessionControl::Listed(const RescanResult& found) {
  if (!found.Changed()) return;
  FillPanel();
  ReadCounts();
  emit StateChanged();
}

void SessionControl::SetClassNames(const ClassNames& names) {
  if (!session_ || session_->Names() == names) return;
  session_->SetNames(names);
  panel_->Model().SetClassNames(names);
}

namespace {
// The folder state's keys for the choices a folder keeps.
constexpr std::string_view kStyleKey = "look.style";
constexpr std::string_view kColoursKey = "look.colours";
constexpr std::string_view kDisplayKey = "display.mapping";
constexpr std::string_view kChannelKey = "display.channel";
constexpr std::string_view kKeptKey = "display.kept";
constexpr std::string_view kYes = "yes";
}  // namespace

void SessionControl::KeepMarkerLook(const MarkerLook& look) {
  if (!session_) return;
  session_->SetSetting(kStyleKey, std::string(NameOf(look.Style)));
  session_->SetSetting(kColoursKey, std::string(NameOf(look.Colours)));
  ownLook_ = true;
}

void SessionControl::KeepDisplay() {
  if (!session_) return;
  // Only a display kept for every picture belongs to the folder; another
  // picture resets any other.
  const bool kept = document_.DisplayKept();
  const std::string values[] = {kept ? std::string(kYes) : std::string(),
                                kept ? document_.Display().ToText() : std::string(),
                                kept ? std::string(DisplayChannelName(document_.Display().Channel)) : std::string()};
  const std::string_view keys[] = {kKeptKey, kDisplayKey, kChannelKey};
  for (std::size_t i = 0; i < std::size(keys); ++i)
    if (session_->Setting(keys[i]) != values[i]) session_->SetSetting(keys[i], values[i]);
  ownDisplay_ = ownDisplay_ || kept;
}

void SessionControl::ShowKeptChoices() {
  const auto style = MarkerStyleNamed(session_->Setting(kStyleKey));
  const auto colours = ClassColoursNamed(session_->Setting(kColoursKey));
  if (style || colours) {
    MarkerLook look = document_.Look();
    if (style) look.Style = *style;
    if (colours) look.Colours = *colours;
    form_.ShowMarkerLook(look);
    ownLook_ = true;
  }
  if (session_->Setting(kKeptKey) == kYes) {
    DisplayMapping mapping = DisplayMapping::Parse(session_->Setting(kDisplayKey)).value_or(DisplayMapping{});
    mapping.Channel = DisplayChannelNamed(session_->Setting(kChannelKey)).value_or(DisplayChannel::All);
    document_.SetDisplayKept(true);
    document_.SetDisplay(mapping);
    ownDisplay_ = true;
  }
}

void SessionControl::ShowUsersChoices() {
  if (std::exchange(ownLook_, false)) form_.ShowMarkerLook(LoadMarkerLook());
  if (std::exchange(ownDisplay_, false)) {
    const DisplayChoice choice = LoadDisplayChoice();
    document_.SetDisplayKept(choice.Kept);
    document_.SetDisplay(choice.Kept ? choice.Mapping : DisplayMapping{});
  }
}

void SessionControl::ExportCounts(const QString& path) const {
  if (session_) session_->ExportCounts(LocalPath(path));
}

void SessionControl::ExportPoints(const QString& path) const {
  if (session_) session_->ExportPoints(LocalPath(path));
}

void SessionControl::Report(const std::exception_ptr& failure) {
  if (const auto message = FailureMessage(failure)) messages_.ShowError(title_, QString::fromStdString(*message));
}

void SessionControl::ShowNotice(const QString& text) { form_.StatusBar->SetPanelText(0, text); }

bool SessionControl::eventFilter(QObject* watched, QEvent* event) {
  // The window is not asked for its central widget here: the filter also
  // hears the events of the window's own destruction.
  if (event->type() == QEvent::Resize && watched == central_) form_.FormResize();
  // Coming back to the window, the folder may have changed meanwhile.
  if (event->type() == QEvent::WindowActivate && watched == &form_ && session_)
    QMetaObject::invokeMethod(this, &SessionControl::RescanAhead, Qt::QueuedConnection);
  return QObject::eventFilter(watched, event);
}

}  // namespace punctara
