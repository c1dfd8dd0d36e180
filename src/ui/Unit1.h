// The main window: the tool panel with the counters, class buttons, Clear all
// and the size field; the image view; the status bar; the menu and the
// handlers of its commands. Also the module state the rest of the window
// shares: the one window, the marker table and the current class.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CommandGuard.h"
#include "FileDialog.h"
#include "history/UndoableTable.h"
#include "image/Picture.h"
#include "model/MarkerTable.h"
#include "recovery/KeptSet.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;

namespace punctara {

class MessageSink;
class PanelStatusBar;
class RecoverySchedule;
class ScrollBox;
class SpinEdit;
class WorkProgress;

class TForm1 : public QMainWindow, public MarkerTableObserver {
  Q_OBJECT

 public:
  // `title` is the application title; dialogs and message boxes go through
  // the given runner and sink.
  TForm1(const QString& title, DialogRunner& dialogs, MessageSink& messages, QWidget* parent = nullptr);
  ~TForm1() override;

  // Components.
  PanelStatusBar* StatusBar = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QAction* FileOpenItem = nullptr;
  QAction* N1 = nullptr;
  QAction* FileExitItem = nullptr;
  QMenu* Edit1 = nullptr;
  QAction* EditUndoItem = nullptr;
  QAction* EditRedoItem = nullptr;
  QAction* N2 = nullptr;
  QAction* EditRestoreItem = nullptr;
  QMenu* Help1 = nullptr;
  QAction* HelpAboutItem = nullptr;
  QLabel* Label1 = nullptr;
  SpinEdit* SizeSpinEdit = nullptr;
  FileDialogSettings OpenPictureDialog;
  QLineEdit* CounterR = nullptr;
  QLineEdit* CounterG = nullptr;
  QLineEdit* CounterB = nullptr;
  QLineEdit* CounterK = nullptr;
  QToolButton* SpeedButtonR = nullptr;
  QToolButton* SpeedButtonG = nullptr;
  QToolButton* SpeedButtonB = nullptr;
  QToolButton* SpeedButtonK = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* Label2 = nullptr;
  QAction* FileSaveBitmapItem = nullptr;
  FileDialogSettings SavePictureDialog;
  ScrollBox* ScrollBox1 = nullptr;
  QPushButton* ClearButton = nullptr;
  QAction* FileSaveMaskItem = nullptr;
  QAction* FileOpenMaskItem = nullptr;
  QAction* FileOpenTextFile = nullptr;
  QAction* FileSaveTextFile = nullptr;
  FileDialogSettings OpenDialog;
  FileDialogSettings SaveDialog;

  // Handlers.
  void FormCreate();
  void FormResize();
  void FileExit1Execute();
  void ClearButtonClick();
  void SpeedButtonRClick();
  void SpeedButtonGClick();
  void SpeedButtonBClick();
  void SpeedButtonKClick();
  void SizeSpinEditChange();
  void FileOpen1Execute();
  void FileOpenMaskItemClick();
  void FileSaveBitmap1Execute();
  void FileSaveMaskItemClick();
  void FileOpenTextFileClick();
  void FileSaveTextFileClick();
  void HelpAbout1Execute();
  void EditUndo1Execute();
  void EditRedo1Execute();
  void EditRestore1Execute();

  // Picks one of the kept sets for Restore markers (the dialog; tests script it).
  using KeptSetChooser = std::function<std::optional<std::size_t>(const std::vector<KeptSet>&)>;
  void SetKeptSetChooser(KeptSetChooser chooser) { chooseKeptSet_ = std::move(chooser); }
  UndoableTable& Undoable() { return *undoable_; }
  RecoverySchedule& Recovery() { return *recovery_; }

  // Runs a handler through the application's error handling; Undo and Redo
  // then name what the command has left to undo and redo.
  void RunCommand(const std::function<void()>& command) {
    guard_.Run(command);
    UpdateEditMenu();
  }

  const QString& Title() const { return title_; }
  // How long a file command works before the busy cursor and the progress
  // dialog show.
  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
  QLineEdit* CounterField(MarkerClass cls) const { return counters_[static_cast<std::size_t>(cls)]; }
  QLabel* CounterLabel(MarkerClass cls) const { return counterLabels_[static_cast<std::size_t>(cls)]; }
  QToolButton* ClassButton(MarkerClass cls) const { return classButtons_[static_cast<std::size_t>(cls)]; }
  // The picture of Image1.
  Picture& Image1Picture() { return picture_; }

  // MarkerTableObserver
  void CounterChanged(MarkerClass cls, std::uint16_t value) override;
  void MarkersChanged() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildPanel();
  void BuildMenu();
  void BuildStatusBar();
  QAction* AddMenuEntry(QMenu* menu, const QString& caption, const QKeySequence& shortcut, const QString& hint,
                        void (TForm1::*handler)());
  void WatchMenu(QMenu* menu, const QString& hint);
  void ShowHint(const QString& hint);
  void BuildEditMenu();
  // Undo and Redo name their steps and are greyed out when there is none.
  void UpdateEditMenu();
  StepContext HistoryContext();
  // Scrolls to and outlines what an undo or redo changed.
  void RevealEffect(const StepEffect& effect);
  // Feedback for the long part of the command of a menu entry.
  std::unique_ptr<WorkProgress> ProgressFor(const QAction* entry);

  QString title_;
  DialogRunner& dialogs_;
  MessageSink& messages_;
  CommandGuard guard_;
  std::chrono::milliseconds progressDelay_;
  Picture picture_;
  std::array<QLineEdit*, kClassCount> counters_{};
  std::array<QLabel*, kClassCount> counterLabels_{};
  std::array<QToolButton*, kClassCount> classButtons_{};
  std::unique_ptr<UndoableTable> undoable_;
  RecoverySchedule* recovery_ = nullptr;
  KeptSetChooser chooseKeptSet_;
  // The size the markers were last given, the start of a size step.
  std::int32_t appliedSize_ = 20;
  // Set while an undo or redo writes the size field, which is then no new step.
  bool settingSize_ = false;
  std::uint64_t editMenuRevision_ = ~std::uint64_t{0};
};

// The one main window, set as soon as it exists.
extern TForm1* Form1;
// The marker table. It reads the marker size from Form1's size field and the
// image rectangle from Form1's image view.
extern MarkerTable Markers;
// The class a left click on the image places; written only by the class buttons.
extern MarkerClass CurrentClass;

// The long half of a menu hint: the text after its first '|', or all of it.
QString LongHint(const QString& hint);

}  // namespace punctara
