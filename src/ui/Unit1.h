// The main window: the tool panel with the counters, class buttons, Clear all
// and the size field; the image view; the status bar; the menu and the
// handlers of its commands, each a thin step onto the window's document. Also
// the module state the rest of the window shares: the one window, and its
// document's marker table and current class.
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
#include "document/Document.h"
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

class ArrivingPicture;
class MessageSink;
class PanelStatusBar;
class RecoverySchedule;
class ScrollBox;
class SpinEdit;
class WorkProgress;

// Holds the window's document in a base that is built before the QMainWindow
// base and destroyed after it, so the document outlives every child widget.
struct DocumentHolder {
  Document document_;
};

// The QMainWindow part of the window, second to its document.
class DocumentWindow : protected DocumentHolder, public QMainWindow {
 public:
  using QMainWindow::QMainWindow;
};

class TForm1 : public DocumentWindow, private DocumentObserver {
  Q_OBJECT

 public:
  // `title` is the application title; dialogs and message boxes go through
  // the given runner and sink.
  TForm1(const QString& title, DialogRunner& dialogs, MessageSink& messages, QWidget* parent = nullptr);
  ~TForm1() override;

  // Components.
  PanelStatusBar* StatusBar = nullptr;
  // Shown in the status bar while markers cannot be kept for recovery; its
  // tooltip says why.
  QLabel* RecoveryIndicator = nullptr;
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
  QMenu* View1 = nullptr;
  QAction* ViewZoomInItem = nullptr;
  QAction* ViewZoomOutItem = nullptr;
  QAction* ViewActualSizeItem = nullptr;
  QAction* ViewFitItem = nullptr;
  QMenu* ViewMarkerStyle1 = nullptr;
  QAction* ViewStyleStandardItem = nullptr;
  QAction* ViewStyleContrastItem = nullptr;
  QMenu* ViewClassColours1 = nullptr;
  QAction* ViewColoursStandardItem = nullptr;
  QAction* ViewColoursSafeItem = nullptr;
  QAction* ViewShowMarkersItem = nullptr;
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
  void ViewZoomInExecute();
  void ViewZoomOutExecute();
  void ViewActualSizeExecute();
  void ViewFitExecute();
  void ViewShowMarkersExecute();

  // What Open image, Open mask bitmap and Import markers do with the chosen
  // name. The dialog handlers call them, and so do the command line and a
  // drop, each as if that name had been chosen in the dialog.
  void OpenImageFile(const QString& fileName);
  void OpenMaskFile(const QString& fileName);
  void ImportMarkerFile(const QString& fileName);

  // Runs a handler through the application's error handling.
  void RunCommand(const std::function<void()>& command) { guard_.Run(command); }

  const QString& Title() const { return title_; }
  // How long a file command works before the busy cursor and the progress
  // dialog show.
  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
  QLineEdit* CounterField(MarkerClass cls) const { return counters_[static_cast<std::size_t>(cls)]; }
  QLabel* CounterLabel(MarkerClass cls) const { return counterLabels_[static_cast<std::size_t>(cls)]; }
  QToolButton* ClassButton(MarkerClass cls) const { return classButtons_[static_cast<std::size_t>(cls)]; }
  // What every command works on.
  Document& Doc() { return document_; }
  // The picture of Image1.
  Picture& Image1Picture() { return document_.Image1Picture(); }
  // Keeps the markers for recovery.
  RecoverySchedule& Recovery() { return *recovery_; }
  // The picture being decoded in the background, and the scheduler of the
  // window's background work.
  ArrivingPicture& Arriving() { return *arriving_; }
  // Picks one of the kept sets for Restore markers: the dialog, or a script in tests.
  using KeptSetChooser = std::function<std::optional<std::size_t>(const std::vector<KeptSet>&)>;
  void SetKeptSetChooser(KeptSetChooser chooser) { chooseKeptSet_ = std::move(chooser); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // DocumentObserver: the counter fields show the counters that changed, the
  // size field the size Undo or Redo put back, Undo and Redo their steps.
  void DocumentChanged(const DocumentChange& change) override;
  // The tool panel, built by control group.
  void BuildPanel();
  void BuildCounter(MarkerClass cls);
  void BuildClassButton(MarkerClass cls);
  void GroupClassButtons();
  void BuildClearButton();
  void BuildSizeField();
  // The palette that draws a class's letter in its colour.
  QPalette ClassPalette(MarkerClass cls) const;
  void BuildMenu();
  void BuildEditMenu();
  // Undo and Redo name their steps and are greyed out when there is none.
  void UpdateEditMenu();
  // Scrolls to and outlines what an undo or redo changed.
  void RevealEffect(const StepEffect& effect);
  void BuildStatusBar();
  QAction* AddMenuEntry(QMenu* menu, const QString& caption, const QKeySequence& shortcut, const QString& hint,
                        void (TForm1::*handler)());
  void WatchMenu(QMenu* menu, const QString& hint);
  void ShowHint(const QString& hint);
  // Panel 0 while no hint shows: the zoom when it is not 100 %, else nothing.
  void ShowRestingText();
  // Keys 1 to 4 click the class buttons.
  void BuildClassKeys();
  // View's marker choices: style, class colours, Show markers; H held hides.
  void BuildMarkerViewMenu();
  // A look picked in the menu: shown, used by Save image, kept in the settings.
  void ChooseMarkerLook(const MarkerLook& look);
  // Feedback for the long part of the command of a menu entry.
  std::unique_ptr<WorkProgress> ProgressFor(const QAction* entry);

  QString title_;
  DialogRunner& dialogs_;
  MessageSink& messages_;
  CommandGuard guard_;
  std::chrono::milliseconds progressDelay_;
  std::array<QLineEdit*, kClassCount> counters_{};
  std::array<QLabel*, kClassCount> counterLabels_{};
  std::array<QToolButton*, kClassCount> classButtons_{};
  std::array<QAction*, kClassCount> classKeys_{};
  bool hintShowing_ = false;
  RecoverySchedule* recovery_ = nullptr;
  ArrivingPicture* arriving_ = nullptr;
  // The caption of the picture the document holds.
  void ShowImageCaption();
  KeptSetChooser chooseKeptSet_;
  // Set while the window writes the size field to follow the document; the
  // field's change is then no command of its own.
  bool followingSize_ = false;
};

// The one main window, set as soon as it exists.
extern TForm1* Form1;

// The long half of a menu hint: the text after its first '|', or all of it.
QString LongHint(const QString& hint);

}  // namespace punctara
