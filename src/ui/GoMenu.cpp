// The Go menu of the main window, between View and Help, and View > Counts
// panel: the folder session's commands, each a thin step onto SessionControl.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

#include "CountsPanel.h"
#include "SessionControl.h"
#include "Unit1.h"
#include "WorkProgress.h"

namespace punctara {

namespace {
// Builds the Go menu and the counts panel entry, and passes their commands to the SessionControl
// created here. BuildGoMenu has to run before the other methods, since they use the session,
// dialogs and actions it sets up. Afterwards the session's StateChanged signal leads to
// UpdateGoMenu, which sets what is enabled and checked from the session's state. Opening a folder
// also records its path in OpenFolderDialog, where both exports find the folder for the file name
// they offer.
const QString kCsvFilter = QStringLiteral("CSV files (*.csv)|*.csv|All files (*.*)|*.*");

// Asks for the CSV file of a folder-wide export in the one dialog both
// exports share, under the command's own title; `fileName` in the folder is
// offered until a name has been chosen. Returns whether the user accepted.
bool AskForCsvFile(FileDialogSettings& dialog, DialogRunner& runner, const QString& title, const QString& folder,
                   const QString& fileName) {
  // Has to stay in scope until Execute returns, because its destructor puts the shared dialog's
  // title and filter back.
  DialogOverride titled(dialog, title, kCsvFilter);
  // With folder "/data/run" and "counts.csv" the dialog offers "/data/run/counts.csv". A name
  // already held by the dialog is kept.
  if (dialog.FileName.isEmpty()) dialog.FileName = QDir(folder).filePath(fileName);
  return Execute(dialog, runner);
}
}  // namespace

void TForm1::BuildGoMenu() {
  // Comes first because the panel lookup, the connections and the closing UpdateGoMenu call all go
  // through session_.
  session_ = new SessionControl(*this, document_, background_, messages_, title_);
  // The values follow the field order of FileDialogSettings: kind, title, filter, filter position,
  // default extension, overwrite prompt, file name.
  OpenFolderDialog = {FileDialogSettings::Mode::Folder, QStringLiteral("Open folder"), {}, 1, {}, false, {}};
  // A name typed as "run1" is saved as "run1.csv", and an existing file is confirmed before it is
  // replaced.
  ExportCsvDialog = {
      FileDialogSettings::Mode::Save, QStringLiteral("Export counts"), kCsvFilter, 1, QStringLiteral("csv"), true, {}};

  // After Adjust display, below the same separator.
  ViewCountsPanelItem =
      AddMenuEntry(View1, QStringLiteral("Counts &panel"), {},
                   QStringLiteral("Counts panel|Show or hide the counts of every picture of the folder"),
                   &TForm1::ViewCountsPanelExecute);
  // Being checkable, the action flips its own check mark when chosen; ViewCountsPanelExecute
  // relies on that to learn the wanted state.
  ViewCountsPanelItem->setCheckable(true);
  // A dock also signals a visibility change when its tab is selected or deselected, so the check
  // mark is set from isVisible() rather than from the signal's argument.
  CountsPanel& panel = session_->Panel();
  // The dock's own close box hides it as the menu entry does.
  connect(&panel, &QDockWidget::visibilityChanged, ViewCountsPanelItem,
          [this, &panel] { ViewCountsPanelItem->setChecked(panel.isVisible()); });

  Go1 = MainMenu1->addMenu(QStringLiteral("&Go"));
  WatchMenu(Go1, QStringLiteral("Folder related commands"));
  // UpdateGoMenu leaves this entry alone, so a folder can be opened while no session is active.
  GoOpenFolderItem = AddMenuEntry(
      Go1, QStringLiteral("Open &folder..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
      QStringLiteral("Open folder|Count the pictures of a folder one after another"), &TForm1::GoOpenFolderExecute);
  Go1->addSeparator();
  GoNextItem =
      AddMenuEntry(Go1, QStringLiteral("&Next picture"), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                   QStringLiteral("Next picture|Go to the next picture of the folder"), &TForm1::GoNextExecute);
  GoPreviousItem = AddMenuEntry(Go1, QStringLiteral("&Previous picture"), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                                QStringLiteral("Previous picture|Go to the previous picture of the folder"),
                                &TForm1::GoPreviousExecute);
  GoFirstItem =
      AddMenuEntry(Go1, QStringLiteral("F&irst picture"), {},
                   QStringLiteral("First picture|Go to the first picture of the folder"), &TForm1::GoFirstExecute);
  GoLastItem =
      AddMenuEntry(Go1, QStringLiteral("&Last picture"), {},
                   QStringLiteral("Last picture|Go to the last picture of the folder"), &TForm1::GoLastExecute);
  Go1->addSeparator();
  GoExportCountsItem =
      AddMenuEntry(Go1, QStringLiteral("Export &counts..."), {},
                   QStringLiteral("Export counts|Write the counts of every picture of the folder to a CSV file"),
                   &TForm1::GoExportCountsExecute);
  GoExportPointsItem =
      AddMenuEntry(Go1, QStringLiteral("Export &points..."), {},
                   QStringLiteral("Export points|Write every marker of every picture of the folder to a CSV file"),
                   &TForm1::GoExportPointsExecute);
  // With this as the context object, the connection ends with the form and UpdateGoMenu is not
  // called on a destroyed window.
  connect(session_, &SessionControl::StateChanged, this, [this] { UpdateGoMenu(); });
  // Names given while a folder is counted are the folder's too.
  connect(this, &TForm1::ClassNamesChanged, session_, [this] { session_->SetClassNames(CurrentClassNames()); });
  // No state change has been signalled to this window yet, so the entries get their first enabled
  // state here.
  UpdateGoMenu();
}

// Next and Previous depend on whether there is a picture to go to in that direction; the other
// entries need only an active session.
void TForm1::UpdateGoMenu() {
  const bool active = session_->Active();
  GoNextItem->setEnabled(session_->CanGoNext());
  GoPreviousItem->setEnabled(session_->CanGoPrevious());
  GoFirstItem->setEnabled(active);
  GoLastItem->setEnabled(active);
  GoExportCountsItem->setEnabled(active);
  GoExportPointsItem->setEnabled(active);
  ViewCountsPanelItem->setEnabled(active);
  ViewCountsPanelItem->setChecked(session_->Panel().isVisible());
}

void TForm1::ViewCountsPanelExecute() {
  if (!session_->Active()) return;
  // The check mark has already flipped by now, so it is the state to apply and must not be
  // inverted again.
  session_->Panel().setVisible(ViewCountsPanelItem->isChecked());
}

void TForm1::GoOpenFolderExecute() {
  if (!Execute(OpenFolderDialog, dialogs_)) return;
  OpenFolder(OpenFolderDialog.FileName);
}

// The path is stored here as well as by Execute, so a folder passed in without the dialog is also
// the one the exports offer. When it does come from the dialog, the argument refers to that same
// string and the assignment changes nothing.
void TForm1::OpenFolder(const QString& folder) {
  OpenFolderDialog.FileName = folder;
  session_->Open(folder);
}

// These four steps do not test for a session themselves. From the menu, UpdateGoMenu holds them
// back: a disabled action does not trigger, not even by its shortcut.
void TForm1::GoNextExecute() { session_->Next(); }
void TForm1::GoPreviousExecute() { session_->Previous(); }
void TForm1::GoFirstExecute() { session_->First(); }
void TForm1::GoLastExecute() { session_->Last(); }

void TForm1::GoExportCountsExecute() {
  // The session is tested first, so without one no dialog appears. Cancelling ends the command
  // before anything is exported.
  if (!session_->Active() || !AskForCsvFile(ExportCsvDialog, dialogs_, QStringLiteral("Export counts"),
                                            OpenFolderDialog.FileName, QStringLiteral("counts.csv")))
    return;
  session_->ExportCounts(ExportCsvDialog.FileName);
}

void TForm1::GoExportPointsExecute() {
  if (!session_->Active() || !AskForCsvFile(ExportCsvDialog, dialogs_, QStringLiteral("Export points"),
                                            OpenFolderDialog.FileName, QStringLiteral("points.csv")))
    return;
  // Read only after the dialog was accepted, when Execute has replaced the offered name with the
  // chosen one.
  session_->ExportPoints(ExportCsvDialog.FileName);
}

}  // namespace punctara
