// Dialog settings and the QFileDialog that runs them.
#include "FileDialog.h"

#include <QApplication>
#include <QFileDialog>

namespace punctara {

// Execute passes a dialog's settings to a DialogRunner and writes an accepted choice back into
// them, so the next run starts from it. QtDialogRunner builds a QFileDialog from the settings, has
// QtNameFilters convert the filter pairs, and turns the chosen filter back into a 1-based
// position. A DialogOverride has to be alive while Execute runs, or the runner sees the ordinary
// title and filter.
bool Execute(FileDialogSettings& dialog, DialogRunner& runner) {
  const std::optional<DialogChoice> choice = runner.Run(dialog);
  if (!choice) return false;
  dialog.FileName = choice->FileName;
  dialog.FilterIndex = choice->FilterIndex;
  return true;
}

// The old title and filter are copied before the body overwrites them. Name and filter position
// are not restored, so what Execute remembers outlasts the override.
DialogOverride::DialogOverride(FileDialogSettings& dialog, const QString& title, const QString& filter)
    : dialog_(dialog), title_(dialog.Title), filter_(dialog.Filter) {
  dialog_.Title = title;
  dialog_.Filter = filter;
}

DialogOverride::~DialogOverride() {
  dialog_.Title = title_;
  dialog_.Filter = filter_;
}

// "Data|*.a; *.*" becomes "Data (*.a *)". A description without a patterns part is dropped, and an
// empty filter gives an empty list.
QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return result;
}

std::optional<DialogChoice> QtDialogRunner::Run(const FileDialogSettings& settings) {
  QFileDialog dialog(QApplication::activeWindow(), settings.Title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The descriptions already name their patterns; the added pattern lists
  // only drive the filtering.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(settings.Kind == FileDialogSettings::Mode::Save ? QFileDialog::AcceptSave
                                                                       : QFileDialog::AcceptOpen);
  // A typed name of a file that does not exist is accepted in both kinds.
  dialog.setFileMode(settings.Kind == FileDialogSettings::Mode::Folder ? QFileDialog::Directory : QFileDialog::AnyFile);
  if (settings.Kind == FileDialogSettings::Mode::Folder) dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.OverwritePrompt);
  dialog.setDefaultSuffix(settings.DefaultExt);
  const QStringList filters = QtNameFilters(settings.Filter);
  dialog.setNameFilters(filters);
  // With two filters, position 3 falls back to 1. Without filters the result is 1 as well, so the
  // list must be checked before filters[offered - 1] is read.
  const int offered = settings.FilterIndex >= 1 && settings.FilterIndex <= filters.size() ? settings.FilterIndex : 1;
  if (!filters.isEmpty()) dialog.selectNameFilter(filters[offered - 1]);
  if (!settings.FileName.isEmpty()) dialog.selectFile(settings.FileName);

  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  // With the details hidden the dialog names the chosen filter by its description.
  const QString selected = dialog.selectedNameFilter();
  // If no entry matches exactly, the first one that continues the description with " (" is taken:
  // "CSV files (*.csv)" finds "CSV files (*.csv) (*.csv)". Without a match the offered position
  // stands.
  qsizetype chosen = filters.indexOf(selected);
  for (qsizetype i = 0; chosen < 0 && i < filters.size(); ++i) {
    if (filters[i].startsWith(selected + QStringLiteral(" ("))) chosen = i;
  }
  return DialogChoice{files.first(), chosen >= 0 ? static_cast<int>(chosen) + 1 : offered};
}

}  // namespace punctara
