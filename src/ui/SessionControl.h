// The window's side of a folder session: opens a folder, goes from picture to
// picture (with the next one in the direction of travel decoded ahead), keeps
// the counts panel in step with the document and the folder, writes the
// markers a second after a change, and tells in status panel 0 what the user
// must know (a read-only folder, marker files kept elsewhere, failed writes).
// Failures of a picture are told once and the session goes on; no question
// is ever asked.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ArrivingPicture.h"
#include "common/BackgroundWork.h"
#include "document/Document.h"
#include "model/ClassNames.h"
#include "session/FolderSession.h"

namespace punctara {

class CountsPanel;
class MessageSink;
class TForm1;

class SessionControl : public QObject, private DocumentObserver {
  Q_OBJECT

 public:
  // How often the folder is listed again while the window is in use.
  static constexpr int kRescanMilliseconds = 3000;

  // Background work (the picture ahead, the counts, listings) goes to the
  // window's one scheduler, `work`, which outlives the control.
  SessionControl(TForm1& form, Document& document, BackgroundWork& work, MessageSink& messages, const QString& title);
  ~SessionControl() override;

  // Opens the folder's session in place of any other; the picture open last
  // follows once the panel has shown. Throws Error (the folder cannot be read or holds no picture): the
  // session running before, if any, goes on.
  void Open(const QString& folder);
  // Writes what waits and ends the session; the panel hides. The picture
  // shown and its markers stay in the window.
  void Close();
  // Writes what waits (Exit and the close box): the session stays open until
  // the window goes.
  void Finish();
  bool Active() const { return session_ != nullptr; }
  FolderSession* Session() const { return session_.get(); }
  CountsPanel& Panel() const { return *panel_; }
  BackgroundWork& Work() { return work_; }

  // Go > Next, Previous, First, Last; and a picture chosen in the panel. A
  // picture that cannot be read is told and gone past (Next and Previous,
  // First and Last); a chosen one that cannot be read stays where it was.
  void Next();
  void Previous();
  void First();
  void Last();
  void GoTo(std::size_t index);
  bool CanGoNext() const;
  bool CanGoPrevious() const;

  // Go > Export counts and Export points. Throw IoError.
  void ExportCounts(const QString& path) const;
  void ExportPoints(const QString& path) const;

  // New class names (the user named the classes): kept with the folder and
  // heading the panel.
  void SetClassNames(const ClassNames& names);
  // A marker look picked while a folder is counted is the folder's too.
  void KeepMarkerLook(const MarkerLook& look);
  // Lists the folder again; the panel follows pictures that came or went.
  void Rescan();
  // The same with the folder listed on a worker, so a large folder never
  // holds the window (the timer and the window's activation use it).
  void RescanAhead();

 signals:
  // The session began or ended, or its place changed: the Go menu follows.
  void StateChanged();

 private:
  enum class Direction { None, Forward, Backward };
  // Goes to `target`, going on in `direction` past pictures that fail.
  void Travel(std::optional<std::size_t> target, Direction direction);
  void Arrived(Direction direction);
  // The picture a session starts on, as a command of its own once the
  // panel has shown.
  void ArriveFirst(const FolderSession* opened);
  void PrefetchAhead(Direction direction);
  // The next readable picture past one that failed, in the direction of travel.
  std::optional<std::size_t> PastFailed(std::size_t failed, Direction direction) const;
  // The rows from the top the view shows at 100 %, which a picture's decoding serves first.
  std::int32_t RowsInView() const;
  void FillPanel();
  void UpdateRow(std::size_t index);
  void ScheduleWrite();
  void WriteDue();
  void ReadCounts();
  void Listed(const RescanResult& found);
  void Report(const std::exception_ptr& failure);
  void ShowNotice(const QString& text);
  // The look and the display kept for every picture that the folder keeps
  // override the user's while it is counted; the user's come back after.
  void ShowKeptChoices();
  void KeepDisplay();
  void ShowUsersChoices();
  // DocumentObserver: the shown picture's row follows its counters.
  void DocumentChanged(const DocumentChange& change) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  TForm1& form_;
  Document& document_;
  MessageSink& messages_;
  QString title_;
  BackgroundWork& work_;
  // The next picture in the direction of travel, decoding ahead; at most one.
  ArrivingPicture::Ahead ahead_;
  std::unique_ptr<FolderSession> session_;
  CountsPanel* panel_ = nullptr;
  QObject* central_ = nullptr;  // the window's view area, whose resizes it follows
  QTimer writeTimer_;
  QTimer rescanTimer_;
  // Results of the background reads find the control through this while it
  // lives; a result arriving after it is dropped.
  std::shared_ptr<SessionControl*> self_;
  // Which session a background listing is for; a listing under way.
  std::uint64_t opened_ = 0;
  bool listing_ = false;
  bool panelShownOnce_ = false;
  bool ownLook_ = false;     // the folder's look is shown
  bool ownDisplay_ = false;  // the folder's display is in force
};

}  // namespace punctara
