// The command line of the window program: `punctara [IMAGE] [MARKERS.txt ...]`
// or `punctara FOLDER`, plus --help and --version. Parsed before the application object exists, so
// the two informational options work without a display.
#pragma once

#include <QString>
#include <QStringList>

namespace punctara {

struct CommandLine {
  enum class Action { Run, Help, Version, Usage };

  Action What = Action::Run;
  QString Image;            // absolute; empty when none was given
  QStringList MarkerFiles;  // absolute, in the order given
  QString Folder;           // absolute; a folder to count picture by picture
  QString Problem;          // for Usage: what was wrong, one line
};

// Reads the arguments after the program's name. The first argument that does
// not end in ".txt" (any case) is the image, and only the first argument may
// be one; every ".txt" argument is a marker file. "--" ends the options, so
// later names may start with '-'. Relative names are made absolute against
// `currentDir`. An argument naming an existing folder opens that folder's
// session and must be the only argument.
CommandLine ParseCommandLine(const QStringList& args, const QString& currentDir);

// The --help text; also what an unknown option prints on standard error.
QString CommandLineUsage();

// The --version text: the program's name and version.
QString VersionText();

// Handles --help, --version and usage errors: prints and returns the exit
// status (0, 2 for a usage error, 1 when the answer could not be written to
// standard output, which is then said on standard error). Returns -1 when the program is to start its window.
int AnswerWithoutWindow(const CommandLine& line);

}  // namespace punctara
