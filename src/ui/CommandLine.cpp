// Parsing of the window program's arguments; no QApplication is needed.
#include "CommandLine.h"

#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FileKinds.h"
#include "common/Version.h"
#include "image/ImageFormat.h"

namespace punctara {

namespace {
// Turns the argument list into a CommandLine and, when no window is wanted, into printed text and
// an exit status. ParseCommandLine walks the arguments once and returns early at a help, version
// or unknown option or at a misplaced name, leaving the outcome in What. AnswerWithoutWindow then
// switches on What and prints through Print, directly for usage errors and by way of Answer for
// help and version. Names are resolved against the folder passed in, not the one the process runs
// in.
QString Absolute(const QString& name, const QString& currentDir) {
  return QDir::cleanPath(QDir(currentDir).absoluteFilePath(name));
}

// Returns 0, or the errno of a write that failed (-1 when none was given).
int Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  // A successful library call does not reset errno, so a value left by earlier code could
  // otherwise be returned as the reason for this failure.
  errno = 0;
  const std::size_t size = static_cast<std::size_t>(bytes.size());
  // fwrite may do no more than fill the stdio buffer, and a full disk then shows first in fflush,
  // so both have to succeed before 0 is returned.
  if (std::fwrite(bytes.constData(), 1, size, stream) == size && std::fflush(stream) == 0) return 0;
  return errno != 0 ? errno : -1;
}

// An answer that never reached standard output (a full disk, /dev/full) must
// not end in status 0: a script would take the missing text for the answer.
int Answer(const QString& text) {
  const int error = Print(stdout, text);
  if (error == 0) return 0;
  // With -1 there is no reason to name: both inserts become empty and the message ends after
  // "output".
  std::fprintf(stderr, "punctara: cannot write to standard output%s%s\n", error > 0 ? ": " : "",
               error > 0 ? std::strerror(error) : "");
  return 1;
}
}  // namespace

CommandLine ParseCommandLine(const QStringList& args, const QString& currentDir) {
  CommandLine line;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (!optionsEnded && arg == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    // A lone "-" has size 1 and is therefore treated as a name.
    if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
      if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
        // Returning at once lets the first such option decide: "--help --bogus" gives the help,
        // "--bogus --help" a usage error.
        line.What = CommandLine::Action::Help;
        return line;
      }
      if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
        line.What = CommandLine::Action::Version;
        return line;
      }
      line.What = CommandLine::Action::Usage;
      line.Problem = QStringLiteral("unknown option '%1'").arg(arg);
      return line;
    }
    const QString absolute = Absolute(arg, currentDir);
    // The second test brings any name that follows a folder into this branch, whatever its kind,
    // so "dir a.png" is refused here just as "a.png dir" is through the first test.
    if (IsSessionFolder(absolute) || !line.Folder.isEmpty()) {
      if (!line.Folder.isEmpty() || !line.Image.isEmpty() || !line.MarkerFiles.isEmpty()) {
        line.What = CommandLine::Action::Usage;
        line.Problem = QStringLiteral("a folder is opened alone, without other names");
        return line;
      }
      line.Folder = absolute;
    } else if (IsMarkerFileName(arg)) {
      line.MarkerFiles << Absolute(arg, currentDir);
    } else if (line.Image.isEmpty() && line.MarkerFiles.isEmpty()) {
      // Reached while no name has been taken yet. For "a.txt b.png" the marker list is already
      // filled, so b.png goes on to the error below.
      line.Image = Absolute(arg, currentDir);
    } else {
      line.What = CommandLine::Action::Usage;
      line.Problem = QStringLiteral("'%1' is no marker file (*.txt); only the first argument may be an image").arg(arg);
      return line;
    }
  }
  return line;
}

QString CommandLineUsage() {
  return QStringLiteral(
             "Usage: punctara [IMAGE] [MARKERS.txt ...]\n"
             "       punctara FOLDER\n"
             "Count objects on a picture by hand with coloured markers.\n"
             "\n"
             "IMAGE (") +
         QString::fromStdString(FormatNamesForPeople()) +
         QStringLiteral(
             ") is opened as File > Open image opens it;\n"
             "each MARKERS.txt is then imported, in the order given, as\n"
             "File > Import markers from text imports it.\n"
             "\n"
             "FOLDER is opened as Go > Open folder opens it: its pictures are\n"
             "counted one after another, each keeping its markers beside it in\n"
             "<picture>.markers.txt, and the window comes back to the picture\n"
             "open last. Relative names are taken from the current folder.\n"
             "\n"
             "Options:\n"
             "  -h, --help     show this help and exit\n"
             "  -v, --version  show the version and exit\n"
             "  --             end of options: the names after it may start with '-'\n");
}

QString VersionText() { return QStringLiteral("Punctara ") + QString::fromLatin1(kProgramVersion) + QLatin1Char('\n'); }

int AnswerWithoutWindow(const CommandLine& line) {
  switch (line.What) {
    case CommandLine::Action::Run: return -1;
    case CommandLine::Action::Help: return Answer(CommandLineUsage());
    case CommandLine::Action::Version: return Answer(VersionText());
    case CommandLine::Action::Usage:
      // The result of Print is not looked at: the status is 2 whether or not the message could be
      // written.
      Print(stderr, QStringLiteral("punctara: ") + line.Problem + QLatin1Char('\n') + CommandLineUsage());
      return 2;
  }
  return 2;
}

}  // namespace punctara
