// Tests of the file dialogs' settings and what they remember.
#include "FileDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

#include "QtApp.h"
#include "UiTestDoubles.h"

namespace punctara {
namespace {

// Checks the file dialogs at three levels: turning a '|'-separated filter text into Qt name
// filters, the rules for updating the settings around a dialog run, and a real QFileDialog. The
// middle level needs no window, because a scripted runner supplies the answers. The real-dialog
// tests go through RunRealDialog, which queues a callback before the modal call, reads what the
// dialog offers from inside its event loop, then types a name or cancels. Filter positions are
// 1-based throughout.
TEST(QtNameFilters, PairsEachDescriptionWithItsSpaceSeparatedPatterns) {
  // The description keeps its own parentheses and the patterns follow in a second pair, with
  // spaces for semicolons. The pattern *.* becomes *, since in a Qt wildcard *.* would miss names
  // without a dot.
  EXPECT_EQ(QtNameFilters(QStringLiteral("All files (*.*)|*.*|All supported formats (*.jpg;*.jpeg;*.bmp)|"
                                         "*.jpg;*.jpeg;*.bmp|Bitmaps (*.bmp)|*.bmp")),
            QStringList({QStringLiteral("All files (*.*) (*)"),
                         QStringLiteral("All supported formats (*.jpg;*.jpeg;*.bmp) (*.jpg *.jpeg *.bmp)"),
                         QStringLiteral("Bitmaps (*.bmp) (*.bmp)")}));
  EXPECT_EQ(QtNameFilters(QStringLiteral("Windows Bitmap (*.bmp)|*.bmp")),
            QStringList({QStringLiteral("Windows Bitmap (*.bmp) (*.bmp)")}));
  EXPECT_TRUE(QtNameFilters(QString()).isEmpty());
}

TEST(Execute, RemembersNameAndFilterOnlyWhenAccepted) {
  FileDialogSettings dialog;
  dialog.FilterIndex = 2;
  dialog.FileName = QStringLiteral("/tmp/old.jpg");
  test::ScriptedDialogs runner;
  // Answers are used up in the order they are queued: the first Execute is cancelled, the second
  // accepted.
  runner.Cancel();
  runner.Accept(QStringLiteral("/tmp/new.bmp"), 5);

  EXPECT_FALSE(Execute(dialog, runner));
  EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/old.jpg"));
  EXPECT_EQ(dialog.FilterIndex, 2);

  EXPECT_TRUE(Execute(dialog, runner));
  EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/new.bmp"));
  EXPECT_EQ(dialog.FilterIndex, 5);
  // The runner was offered what the dialog remembered at each use.
  ASSERT_EQ(runner.shown.size(), 2u);
  EXPECT_EQ(runner.shown[1].FileName, QStringLiteral("/tmp/old.jpg"));
}

TEST(DialogOverride, RestoresTitleAndFilterWhenTheCommandFails) {
  FileDialogSettings dialog;
  dialog.Title = QStringLiteral("Save image");
  dialog.Filter = QStringLiteral("A|*.a|B|*.b");
  dialog.FilterIndex = 2;
  try {
    // The override lives inside the try block, so stack unwinding destroys it before the handler
    // runs and the checks below see the restored settings.
    DialogOverride other(dialog, QStringLiteral("Save markers as a bitmap"), QStringLiteral("B|*.b"));
    EXPECT_EQ(dialog.Title, QStringLiteral("Save markers as a bitmap"));
    EXPECT_EQ(dialog.Filter, QStringLiteral("B|*.b"));
    dialog.FileName = QStringLiteral("/tmp/m.bmp");
    throw std::runtime_error("write failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(dialog.Title, QStringLiteral("Save image"));
  EXPECT_EQ(dialog.Filter, QStringLiteral("A|*.a|B|*.b"));
  // What the user chose meanwhile is kept.
  EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/m.bmp"));
  // Position 2 counts entries of the restored two-entry filter, so it means B again.
  EXPECT_EQ(dialog.FilterIndex, 2);
}

// What the user sees in the real dialog, and what typing a name and pressing
// the accept button gives back.
struct RealDialogRun {
  QString title;
  QStringList filters;
  // Counted from 1; stays -1 when no type list was found.
  int offeredFilter = -1;
  QString offeredName;
  // Empty when the dialog was cancelled.
  std::optional<DialogChoice> choice;
};

// An empty `typed` cancels the dialog; a `chooseFilter` of 0 leaves the offered filter selected.
RealDialogRun RunRealDialog(const FileDialogSettings& settings, const QString& typed, int chooseFilter) {
  test::EnsureQApp();
  RealDialogRun run;
  // Queued before Run because Run blocks until the dialog closes; the callback fires in the
  // dialog's own event loop, while the captured locals are still alive.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // These are the object names inside Qt's own dialog; a native platform dialog has no such
    // child widgets.
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    run.title = dialog->windowTitle();
    for (int i = 0; combo && i < combo->count(); ++i) run.filters << combo->itemText(i);
    run.offeredFilter = combo ? combo->currentIndex() + 1 : -1;
    run.offeredName = edit ? edit->text() : QString();
    if (typed.isEmpty() || !edit) {
      dialog->reject();
      return;
    }
    // The filter is chosen before the name is typed, so nothing the filter change does to the name
    // field can alter the text being accepted.
    if (chooseFilter > 0) dialog->selectNameFilter(dialog->nameFilters().at(chooseFilter - 1));
    edit->setText(typed);
    // QFileDialog::accept is protected but QDialog::accept is public; the call is virtual, so the
    // file dialog's override still runs.
    static_cast<QDialog*>(dialog)->accept();  // the accept button's own path
  });
  run.choice = QtDialogRunner().Run(settings);
  return run;
}

TEST(QtDialogRunner, ShowsTheSettingsAndAddsTheDefaultExtensionToATypedName) {
  QTemporaryDir dir;
  FileDialogSettings settings;
  settings.Kind = FileDialogSettings::Mode::Save;
  settings.Title = QStringLiteral("Export markers to a text file");
  settings.Filter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
  settings.FilterIndex = 2;
  settings.DefaultExt = QStringLiteral("txt");
  // The folder of this name is where the dialog starts, so the bare name typed later resolves
  // inside the temporary folder.
  settings.FileName = dir.filePath(QStringLiteral("old.txt"));

  const RealDialogRun run = RunRealDialog(settings, QStringLiteral("markers"), 1);
  EXPECT_EQ(run.title, QStringLiteral("Export markers to a text file"));
  // The list shows the descriptions alone, without the pattern group QtNameFilters appends.
  EXPECT_EQ(run.filters, QStringList({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*.*)")}));
  EXPECT_EQ(run.offeredFilter, 2);
  EXPECT_EQ(run.offeredName, QStringLiteral("old.txt"));
  ASSERT_TRUE(run.choice.has_value());
  EXPECT_EQ(run.choice->FileName, dir.filePath(QStringLiteral("markers.txt")));
  // The second entry was offered and the first picked, so the result reports the user's pick and
  // not the setting.
  EXPECT_EQ(run.choice->FilterIndex, 1);
}

TEST(QtDialogRunner, AcceptsTheNameOfAMissingFileToOpenAndReportsCancel) {
  QTemporaryDir dir;
  FileDialogSettings settings;
  settings.Title = QStringLiteral("Open image");
  settings.Filter = QStringLiteral("All files (*.*)|*.*|Bitmaps (*.bmp)|*.bmp");
  settings.FilterIndex = 7;  // out of range: the first entry is offered
  settings.FileName = dir.filePath(QStringLiteral("x.jpg"));

  const RealDialogRun opened = RunRealDialog(settings, dir.filePath(QStringLiteral("missing.png")), 0);
  EXPECT_EQ(opened.offeredFilter, 1);
  ASSERT_TRUE(opened.choice.has_value());
  EXPECT_EQ(opened.choice->FileName, dir.filePath(QStringLiteral("missing.png")));

  const RealDialogRun cancelled = RunRealDialog(settings, QString(), 0);
  EXPECT_FALSE(cancelled.choice.has_value());

  // The extension is added when opening too: "notes" comes back as notes.txt, though no such file
  // exists.
  settings.DefaultExt = QStringLiteral("txt");
  const RealDialogRun typed = RunRealDialog(settings, QStringLiteral("notes"), 0);
  ASSERT_TRUE(typed.choice.has_value());
  EXPECT_EQ(typed.choice->FileName, dir.filePath(QStringLiteral("notes.txt")));
}

}  // namespace
}  // namespace punctara
