// File dialogs as settings plus a runner: each dialog of the window is a set of
// settings that remembers the last accepted name and filter position; running
// it goes through DialogRunner, a QFileDialog in the program and a script in
// tests.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace punctara {

struct FileDialogSettings {
  // Folder picks a folder; the filter and default extension are not used.
  enum class Mode { Open, Save, Folder };

  Mode Kind = Mode::Open;
  QString Title;
  // Pairs of description and patterns, all separated by '|':
  // "Text files (*.txt)|*.txt|All files (*.*)|*.*". Patterns are separated by ';'.
  QString Filter;
  int FilterIndex = 1;  // 1-based position of the offered filter
  QString DefaultExt;   // without the dot; added to a typed name without one
  bool OverwritePrompt = false;
  QString FileName;  // the last accepted name, offered the next time
};

struct DialogChoice {
  QString FileName;
  int FilterIndex = 1;
};

class DialogRunner {
 public:
  virtual ~DialogRunner() = default;
  // Shows the dialog modally. Nothing when the user cancels.
  virtual std::optional<DialogChoice> Run(const FileDialogSettings& dialog) = 0;
};

// Runs the dialog; an accepted use remembers its name and filter position, a
// cancelled one changes neither. Returns whether the user accepted.
bool Execute(FileDialogSettings& dialog, DialogRunner& runner);

// Gives a shared dialog another title and filter while a command uses it, and
// sets both back when the command ends, failures included.
class DialogOverride {
 public:
  DialogOverride(FileDialogSettings& dialog, const QString& title, const QString& filter);
  ~DialogOverride();
  DialogOverride(const DialogOverride&) = delete;
  DialogOverride& operator=(const DialogOverride&) = delete;

 private:
  FileDialogSettings& dialog_;
  QString title_;
  QString filter_;
};

// The filter as QFileDialog name filters, one per entry: the description
// followed by its patterns in parentheses, space-separated. "*.*" becomes "*",
// which here matches names without a dot as well, like the original pattern.
QStringList QtNameFilters(const QString& filter);

// Runs a non-native QFileDialog over the active window.
class QtDialogRunner : public DialogRunner {
 public:
  std::optional<DialogChoice> Run(const FileDialogSettings& dialog) override;
};

}  // namespace punctara
