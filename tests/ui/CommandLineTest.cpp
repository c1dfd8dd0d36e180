// The window program's command line: options, the image and marker files,
// relative names, and the answers given without a window.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/Version.h"
#include "image/ImageFormat.h"

namespace punctara {
namespace {

using Action = CommandLine::Action;

// The working folder is passed in as text, so the results do not depend on where the test runs,
// and none of the files named here has to exist.
TEST(CommandLineTest, ReadsOptionsImagesAndMarkerFiles) {
  struct Case {
    const char* name;
    QStringList args;
    Action what;
    // Image and markers are compared only for Action::Run; the other cases leave them empty.
    QString image;
    QStringList markers;
  };
  const QString cwd = QStringLiteral("/home/user/pics");
  // Relative names are joined to cwd and tidied: "../two.TXT" becomes "/home/user/two.TXT", which
  // also shows that the ending may be in capitals. After "--" even "--help.txt" is a file name,
  // while "-h" is obeyed after an image.
  const Case cases[] = {
      {"nothing", {}, Action::Run, {}, {}},
      {"image only, relative", {"a.jpg"}, Action::Run, "/home/user/pics/a.jpg", {}},
      {"image and markers in order",
       {"/data/x.BMP", "one.txt", "../two.TXT"},
       Action::Run,
       "/data/x.BMP",
       {"/home/user/pics/one.txt", "/home/user/two.TXT"}},
      {"markers only", {"m.txt"}, Action::Run, {}, {"/home/user/pics/m.txt"}},
      {"any name first is the image",
       {"scan.png", "m.txt"},
       Action::Run,
       "/home/user/pics/scan.png",
       {"/home/user/pics/m.txt"}},
      {"a lone dash is a name", {"-"}, Action::Run, "/home/user/pics/-", {}},
      {"dashed names after --",
       {"--", "-x.jpg", "--help.txt"},
       Action::Run,
       "/home/user/pics/-x.jpg",
       {"/home/user/pics/--help.txt"}},
      {"help", {"--help"}, Action::Help, {}, {}},
      {"short help wins over files", {"a.jpg", "-h"}, Action::Help, {}, {}},
      {"version", {"--version"}, Action::Version, {}, {}},
      {"short version", {"-v"}, Action::Version, {}, {}},
      {"unknown option", {"--zoom=2"}, Action::Usage, {}, {}},
      {"qt's own options are not taken", {"-platform", "offscreen"}, Action::Usage, {}, {}},
      {"two images", {"a.jpg", "b.jpg"}, Action::Usage, {}, {}},
      {"image after markers", {"m.txt", "a.jpg"}, Action::Usage, {}, {}},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args, cwd);
    EXPECT_EQ(line.What, c.what) << c.name;
    if (c.what == Action::Run) {
      EXPECT_EQ(line.Image, c.image) << c.name;
      EXPECT_EQ(line.MarkerFiles, c.markers) << c.name;
    }
    // A problem text comes with Usage and with no other action, so a caller can rely on having
    // something to print.
    EXPECT_EQ(line.What == Action::Usage, !line.Problem.isEmpty()) << c.name;
  }
}

// A name of an existing folder opens its session, and only alone: a folder
// beside an image or marker files is a mistake, whichever comes first.
TEST(CommandLineTest, AFolderIsOpenedAlone) {
  // A real folder is needed, because the same kind of name is read differently by what is on disk:
  // "day 1" exists and opens as a folder, "day 2" does not and is taken for a picture.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("day 1")));
  // The one spelling expected from every accepted form, so "day 1/" has to lose its slash and gain
  // the full path.
  const QString folder = QDir::cleanPath(dir.path() + QStringLiteral("/day 1"));
  struct Case {
    const char* name;
    QStringList args;
    Action what;
    QString folder;
  };
  const Case cases[] = {
      {"absolute", {folder}, Action::Run, folder},
      {"relative, with a trailing slash", {"day 1/"}, Action::Run, folder},
      {"after --", {"--", "day 1"}, Action::Run, folder},
      {"folder then image", {folder, "a.jpg"}, Action::Usage, {}},
      {"image then folder", {"a.jpg", folder}, Action::Usage, {}},
      {"markers then folder", {"m.txt", folder}, Action::Usage, {}},
      {"two folders", {folder, folder}, Action::Usage, {}},
      {"a missing folder is a picture's name", {"day 2"}, Action::Run, {}},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args, dir.path());
    EXPECT_EQ(line.What, c.what) << c.name;
    if (c.what == Action::Run) {
      // Also checks that the missing "day 2" leaves the folder empty.
      EXPECT_EQ(line.Folder, c.folder) << c.name;
    }
    // An opened folder must come without image or markers; "day 2" has no folder and skips this.
    if (c.what == Action::Run && !c.folder.isEmpty()) {
      EXPECT_TRUE(line.Image.isEmpty()) << c.name;
      EXPECT_TRUE(line.MarkerFiles.isEmpty()) << c.name;
    }
  }
  EXPECT_TRUE(CommandLineUsage().contains(QStringLiteral("punctara FOLDER")));
}

TEST(CommandLineTest, AnswersHelpVersionAndMistakesWithTheirExitStatus) {
  // -1 means there is nothing to answer and the window should open. The other values are exit
  // statuses: 0 for help and version, 2 for a mistake.
  EXPECT_EQ(AnswerWithoutWindow(ParseCommandLine({"a.jpg"}, "/")), -1);
  // Each capture starts just before its call and ends when its text is fetched, so every
  // comparison sees the output of one call only.
  testing::internal::CaptureStdout();
  EXPECT_EQ(AnswerWithoutWindow(ParseCommandLine({"--version"}, "/")), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Punctara ") + kProgramVersion + "\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(AnswerWithoutWindow(ParseCommandLine({"--help"}, "/")), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), CommandLineUsage().toStdString());
  // Both streams are captured to show that a mistake writes to stderr alone, which keeps it out of
  // output piped to another program.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(AnswerWithoutWindow(ParseCommandLine({"--bogus"}, "/")), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "punctara: unknown option '--bogus'\n" + CommandLineUsage().toStdString());
}

// The help text names every format Open image reads, so users of the command
// line learn what IMAGE may be.
TEST(CommandLineTest, HelpNamesEveryReadableFormat) {
  const QString usage = CommandLineUsage();
  // Goes through the program's own format table, so a format that becomes readable fails this test
  // until the help names it.
  for (const ImageFormatEntry& format : ImageFormats()) {
    if (format.Readable) {
      EXPECT_TRUE(usage.contains(QString::fromLatin1(format.Name.data(), static_cast<qsizetype>(format.Name.size()))))
          << format.Name;
    }
  }
  // No line runs past a terminal's 80 columns.
  for (const QString& line : usage.split(QLatin1Char('\n'))) EXPECT_LE(line.size(), 79) << line.toStdString();
}

}  // namespace
}  // namespace punctara
