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
#include "common/BackgroundWork.h"
#include "document/Document.h"
#include "model/ClassNames.h"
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
class DisplayWindow;
class MessageSink;
class PanelStatusBar;
class SessionControl;
class RecoverySchedule;
class ScrollBox;
class SpinEdit;
class WorkProgress;

// Holds the window's document in a base that is built before the QMainWindow
// base and destroyed after it, so the document and the background scheduler
// outlive every child widget.
struct DocumentHolder {
  Document document_;
  BackgroundWork background_;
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
  QAction* N3 = nullptr;
  QAction* EditClassNamesItem = nullptr;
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
  QAction* ViewCountsPanelItem = nullptr;
  QMenu* Go1 = nullptr;
  QAction* GoOpenFolderItem = nullptr;
  QAction* GoNextItem = nullptr;
  QAction* GoPreviousItem = nullptr;
  QAction* GoFirstItem = nullptr;
  QAction* GoLastItem = nullptr;
  QAction* GoExportCountsItem = nullptr;
  QAction* GoExportPointsItem = nullptr;
  FileDialogSettings OpenFolderDialog;
  FileDialogSettings ExportCsvDialog;
  QAction* ViewAdjustDisplayItem = nullptr;
  // The Adjust display tool window, made the first time it is asked for.
  DisplayWindow* DisplayWindow1 = nullptr;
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
  void EditClassNames1Execute();
  void ViewZoomInExecute();
  void ViewZoomOutExecute();
  void ViewActualSizeExecute();
  void ViewFitExecute();
  void ViewShowMarkersExecute();
  void ViewCountsPanelExecute();
  void GoOpenFolderExecute();
  void GoNextExecute();
  void GoPreviousExecute();
  void GoFirstExecute();
  void GoLastExecute();
  void GoExportCountsExecute();
  void GoExportPointsExecute();
  void ViewAdjustDisplayExecute();

  // What Open image, Open mask bitmap and Import markers do with the chosen
  // name. The dialog handlers call them, and so do the command line and a
  // drop, each as if that name had been chosen in the dialog.
  void OpenImageFile(const QString& fileName);
  void OpenMaskFile(const QString& fileName);
  void ImportMarkerFile(const QString& fileName);
  // What Open folder does with the chosen folder (the command line and a
  // drop too): its pictures are counted one after another.
  void OpenFolder(const QString& folder);
  // The folder session, open or not.
  SessionControl& Session() { return *session_; }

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
  // The names of the classes, shown on the class buttons, in their tooltips
  // and hints and in the counters' tooltips; the letters where none is given.
  const ClassNames& CurrentClassNames() const { return classNames_; }
  // Shows these names from now on (a folder session's own, say), without
  // keeping them in the user's settings; ClassNamesChanged follows a change.
  void SetClassNames(const ClassNames& names);
  // Shows markers in this look, on screen and in Save image, with the View
  // menu's marks following, without keeping it anywhere (a folder's own look).
  void ShowMarkerLook(const MarkerLook& look);
  // Asks for new names for Class names: the dialog, or a script in tests.
  using ClassNamesAsker = std::function<std::optional<ClassNames>(const ClassNames&)>;
  void SetClassNamesAsker(ClassNamesAsker asker) { askClassNames_ = std::move(asker); }

 signals:
  // The names changed, by Class names or SetClassNames; read them with CurrentClassNames().
  void ClassNamesChanged();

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
  // The palette that draws a class's letter in the colour its markers show.
  QPalette ClassPalette(MarkerClass cls) const;
  // The one place the class names reach the widgets: the buttons' texts and
  // tooltips and the counters' tooltips.
  void ApplyClassNames();
  // The letters of the buttons and counters in the chosen class colours.
  void ApplyClassColours();
  // Panel 0 while the pointer is over a named class's button.
  QString ClassButtonHint(MarkerClass cls) const;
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
  // A look picked in the menu: shown, used by Save image, kept in the
  // settings and in the state of a folder being counted.
  void ChooseMarkerLook(const MarkerLook& look);
  // The Go menu and View > Counts panel; greyed out where they cannot act.
  void BuildGoMenu();
  void UpdateGoMenu();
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
  SessionControl* session_ = nullptr;
  ArrivingPicture* arriving_ = nullptr;
  // The caption of the picture the document holds.
  void ShowImageCaption();
  KeptSetChooser chooseKeptSet_;
  ClassNames classNames_;
  ClassNamesAsker askClassNames_;
  // Set by the second press of a double click on a class button: its click
  // selects the class, then names the classes.
  bool namingClick_ = false;
  // Set while the window writes the size field to follow the document; the
  // field's change is then no command of its own.
  bool followingSize_ = false;
};

// The one main window, set as soon as it exists.
extern TForm1* Form1;

// The long half of a menu hint: the text after its first '|', or all of it.
QString LongHint(const QString& hint);

}  // namespace punctara
