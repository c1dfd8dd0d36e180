// punctara-batch as scripts see it: files written, standard output, messages
// and exit status of the built program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/BackgroundWork.h"
#include "common/Error.h"
#include "common/Version.h"
#include "image/DisplayTable.h"
#include "image/ImageFiles.h"
#include "image/Picture.h"
#include "image/SampleHistogram.h"
#include "model/MarkerTable.h"
#include "session/FolderSession.h"
#include "textio/MarkerTextFile.h"

// Runs the built batch program as a child process and checks its exit status, both output streams
// and the files it leaves. The fixture gives a test its own temporary folder, makes input pictures
// and marker files there, and starts the program inside it. Expected results are either literal
// text or files that the test process writes by calling the core functions itself, which are then
// compared byte for byte. Exit status 0 means success, 1 a command that failed at its work and 2 a
// command line that was refused.
extern char** environ;

namespace punctara {
namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file. Tests that
// need to tell the two apart check for existence or for content separately.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed when the statement ends and a child
// started afterwards sees the whole content.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct RunResult {
  // Stays -1 when the program could not be started or was ended by a signal. Exit codes lie
  // between 0 and 255, so -1 cannot be mistaken for one.
  int status = -1;
  std::string out, err;
};

class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X characters in place, so it needs this writable
    // string, and dir_ is taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "punctara-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // With an error code passed in, a failed removal is not thrown out of TearDown and does not
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  // Runs the program with `args`, its output and messages caught in files.
  RunResult Run(const std::vector<std::string>& args) {
    // These two files lie in the test folder while the program runs and are removed before Run
    // returns, so a test can check that the folder is empty or list what the program wrote.
    const std::string outPath = File(".stdout"), errPath = File(".stderr");
    posix_spawn_file_actions_t actions;
    // The actions take place in the child in the order added, before the program is executed. The
    // folder change therefore comes first, and a relative PUNCTARA_BATCH would be looked up from
    // the test folder.
    posix_spawn_file_actions_init(&actions);
    // Relative names are then the test folder's.
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{PUNCTARA_BATCH};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, so that vector must not change until the
    // program has been started. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult result;
    pid_t pid = 0;
    // posix_spawn returns 0 on success and an error number otherwise. On failure there is no child
    // to wait for and the status keeps its -1.
    if (posix_spawn(&pid, PUNCTARA_BATCH, &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      // A program ended by a signal has no exit code, so a crash shows as -1 and fails a check for
      // 0, 1 or 2.
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadAll(outPath);
    result.err = ReadAll(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
  }

  // A 24-bit picture in the given format (by the name's extension), with a
  // few colours so JPEG coding has something to do.
  std::string MakeImage(const std::string& name, std::int32_t width, std::int32_t height) {
    Picture picture;
    Bitmap bitmap(width, height, 24);
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x) {
        // A 24-bit pixel takes three bytes, so pixel x starts at byte 3 * x of its row.
        std::uint8_t* p = bitmap.MutableRow(y) + 3 * x;
        // The three bytes vary differently with x and y, so swapped axes or channels would change
        // the file. In a 40 by 30 picture the largest values are 39 * 5 = 195, 29 * 7 = 203 and 68
        // * 3 = 204, so the casts lose nothing there.
        p[0] = static_cast<std::uint8_t>(x * 5);
        p[1] = static_cast<std::uint8_t>(y * 7);
        p[2] = static_cast<std::uint8_t>((x + y) * 3);
      }
    picture.Assign(std::move(bitmap));
    const std::string path = File(name);
    // The empty braces stand for no markers, so the saved picture holds just the pattern.
    SaveImageFile(path, picture, {});
    return path;
  }

  std::string MakeText(const std::string& name, const std::string& text) {
    const std::string path = File(name);
    WriteAll(path, text);
    return path;
  }

  std::filesystem::path dir_;
};

// The window's steps done in this process with the core's own functions.
struct CoreDocument {
  // The size and extent the program has to use when the command line names neither. The cases that
  // leave out --size or an image depend on these values, as a different default in the program
  // would change the bytes.
  std::int32_t size = 20;
  ImageExtent extent{625, 385};
  Picture picture;
  // The table asks for the size and extent through these functions, so later changes to the fields
  // reach it. Both hold `this`, so the document has to stay at its address while the table is in
  // use.
  MarkerTable table{[this] { return size; }, [this] { return extent; }};
  void Open(const std::string& image) {
    OpenImageInto(picture, image);
    // The cases open the picture before they read markers, so the extent the table asks for is by
    // then the picture's own and no longer 625 by 385.
    extent = {picture.Peek().Width(), picture.Peek().Height()};
  }
};

// Covers a header line, a lower-case class letter and a centre outside the picture. Kept inside a
// 40 by 30 image, the point 900 -4 becomes 40 0. The count tests find one marker of each class in
// this text.
const char kMarkers[] = "; Color   X   Y\r\nR 5 6\r\nG 30 20\r\nb 900 -4\r\nK 12 25\r\n";

TEST_F(Batch, EachCommandWritesWhatTheCoreWritesForTheSameSteps) {
  const std::string bmp = MakeImage("photo.bmp", 40, 30);
  const std::string jpg = MakeImage("photo.jpg", 40, 30);
  const std::string mask = File("mask.bmp");
  {
    Picture maskPicture;
    Bitmap bits = Bitmap::Filled(10, 10, 24, 0xFFFFFF);
    // Byte 6 of a 24-bit row is the first byte of the pixel at x = 2, so the pixel at (2, 2) loses
    // one of its channels and is no longer white.
    bits.MutableRow(2)[6] = 0;  // one non-white pixel, so the mask shows
    maskPicture.Assign(std::move(bits));
    SaveImageFile(mask, maskPicture, {});
  }
  const std::string m1 = MakeText("m1.txt", kMarkers);
  const std::string m2 = MakeText("m2.txt", "K 1 1\n");

  struct Case {
    const char* name;
    const char* command;
    // The name's extension selects the format. Spellings such as out.JPEG and m.Bmp check that its
    // letter case does not matter.
    std::string output;
    std::vector<std::string> args;  // after the output name
    // Writes the expected file, whose path is the second argument, by taking the steps the command
    // should take on a fresh document.
    std::function<void(CoreDocument&, const std::string&)> core;
  };
  // Reads the files in the order their --markers options are given, both into the same table. A
  // different order would change the order of the lines in an export.
  const auto imports = [&](CoreDocument& d) {
    ReadMarkerTextFile(m1, d.table);
    ReadMarkerTextFile(m2, d.table);
  };
  const Case cases[] = {
      {"render BMP from JPEG with mask",
       "render",
       "out.bmp",
       {"--image", jpg, "--mask", mask, "--markers", m1, "--markers", m2},
       [&](CoreDocument& d, const std::string& out) {
         d.Open(jpg);
         // The mask goes in after the picture, because opening the picture is what sets the extent
         // handed to the mask.
         OpenMaskInto(d.picture, d.extent, mask);
         imports(d);
         SaveImageFile(out, d.picture, d.table.Markers());
       }},
      {"render JPEG from BMP, size 7",
       "render",
       "out.JPEG",
       {"--image", bmp, "--markers", m1, "--size", "7"},
       [&](CoreDocument& d, const std::string& out) {
         // Set before the markers are read and the file is saved, so the table reports 7
         // throughout.
         d.size = 7;
         d.Open(bmp);
         ReadMarkerTextFile(m1, d.table);
         SaveImageFile(out, d.picture, d.table.Markers());
       }},
      {"render PNG in the contrast style with safe colours, size 4",
       "render",
       "out.png",
       {"--image", bmp, "--markers", m1, "--marker-style", "contrast", "--size", "4", "--class-colours", "safe"},
       [&](CoreDocument& d, const std::string& out) {
         d.size = 4;
         d.Open(bmp);
         ReadMarkerTextFile(m1, d.table);
         SaveImageFile(out, d.picture, d.table.Markers(), nullptr, FileWait::Allowed,
                       {MarkerStyle::Contrast, ClassColours::Safe});
       }},
      {"render BMP with the standard look named",
       "render",
       "std.bmp",
       {"--image", bmp, "--markers", m1, "--marker-style", "standard", "--class-colours", "standard"},
       [&](CoreDocument& d, const std::string& out) {
         // The expected file is saved without naming a look, so this case proves that spelling out
         // the standard values gives the same bytes as leaving the options out.
         d.Open(bmp);
         ReadMarkerTextFile(m1, d.table);
         SaveImageFile(out, d.picture, d.table.Markers());
       }},
      {"render BMP through a display mapping",
       "render",
       "shown.bmp",
       {"--image", bmp, "--markers", m1, "--display", "20,200,2"},
       [&](CoreDocument& d, const std::string& out) {
         d.Open(bmp);
         ReadMarkerTextFile(m1, d.table);
         // The three numbers of --display 20,200,2 in their order: black point, white point and
         // the third value.
         const DisplayTable table({20, 200, 2.0}, DisplayUnits::Bytes());
         SaveImageFile(out, d.picture, d.table.Markers(), nullptr, FileWait::Allowed, {}, &table);
       }},
      {"render JPEG with automatic points after a mask",
       "render",
       "auto.jpg",
       {"--image", bmp, "--mask", mask, "--display", "auto", "--markers", m1},
       [&](CoreDocument& d, const std::string& out) {
         d.Open(bmp);
         OpenMaskInto(d.picture, d.extent, mask);
         ReadMarkerTextFile(m1, d.table);
         // The histogram is taken once the mask is in the picture, so the automatic points include
         // the mask's effect. The markers are still in the table and not in the pixels, so they do
         // not shift the points. The third value is then fixed at 1.0.
         const SamplePoints q = SampleHistogram::OfBitmap(d.picture.Peek()).Quantiles(DisplayChannel::All);
         const DisplayTable table({q.Low, q.High, 1.0}, DisplayUnits::Bytes());
         SaveImageFile(out, d.picture, d.table.Markers(), nullptr, FileWait::Allowed, {}, &table);
       }},
      {"render mask alone on the layout rectangle",
       "render",
       "out.bmp",
       {"--mask", mask, "--markers", m1},
       [&](CoreDocument& d, const std::string& out) {
         // No picture is opened here, so the extent is still 625 by 385 when the mask is placed.
         OpenMaskInto(d.picture, d.extent, mask);
         ReadMarkerTextFile(m1, d.table);
         SaveImageFile(out, d.picture, d.table.Markers());
       }},
      {"marker bitmap of an image's size",
       "markers",
       "m.Bmp",
       {"--image", bmp, "--markers", m1, "--markers", m2},
       [&](CoreDocument& d, const std::string& out) {
         d.Open(bmp);
         imports(d);
         SaveMarkerBitmapFile(out, d.extent, d.table.Markers());
       }},
      {"marker bitmap of an extent, no-number size",
       "markers",
       "m.bmp",
       {"--extent", "50x20", "--markers", m1, "--size", "abc"},
       [&](CoreDocument& d, const std::string& out) {
         d.extent = {50, 20};
         // A --size that is not a number is accepted and gives 8, which differs from the 20 used
         // when the option is absent.
         d.size = 8;
         ReadMarkerTextFile(m1, d.table);
         SaveMarkerBitmapFile(out, d.extent, d.table.Markers());
       }},
      {"export clamped to an image",
       "export",
       "e.txt",
       {"--image", bmp, "--markers", m1, "--markers", m2},
       [&](CoreDocument& d, const std::string& out) {
         d.Open(bmp);
         imports(d);
         WriteMarkerTextFile(out, d.table);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = File(c.output);
    // The prefix goes in front of the name, so the expected file keeps the extension and with it
    // the format.
    const std::string expected = File("expected-" + c.output);
    // A new document for each case, so markers and pictures do not carry over from the one before.
    CoreDocument doc;
    c.core(doc, expected);
    std::vector<std::string> args = {c.command, output};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string bytes = ReadAll(output);
    // Missing files read as empty, so without this check two files that were both not written
    // would compare as equal.
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, ReadAll(expected));
  }
}

// The limits include the far edge: a coordinate may equal the width or height. With an extent of
// 100x5 the marker R 500 -3 becomes R 100 0 and G 7 8 becomes G 7 5. With no extent given the
// rectangle is 625 by 385, so 500 stays and just the -3 moves to 0.
TEST_F(Batch, ExportKeepsCentresInsideTheImageRectangle) {
  const std::string m = MakeText("m.txt", "R 500 -3\nG 7 8\n");
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  const Case cases[] = {
      {{}, "R 500 0\r\nG 7 8\r\n"},
      {{"--extent", "100x5"}, "R 100 0\r\nG 7 5\r\n"},
      {{"--image", MakeImage("small.bmp", 6, 4)}, "R 6 0\r\nG 6 4\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", File("out.txt"), "--markers", m};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(File("out.txt")), "; Color   X   Y\r\n" + c.text);
  }
}

// Markers alone give render nothing to draw on. The command then succeeds and leaves a file of
// length 0, unlike a mask alone, which yields a picture.
TEST_F(Batch, RenderWithoutAPictureWritesAnEmptyFile) {
  const RunResult r = Run({"render", File("out.jpg"), "--markers", MakeText("m.txt", kMarkers)});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(File("out.jpg")));
  EXPECT_EQ(std::filesystem::file_size(File("out.jpg")), 0u);
}

TEST_F(Batch, FailuresReportTheWindowsMessageAndWriteNothing) {
  const std::string good = MakeText("good.txt", kMarkers);
  const std::string bad = MakeText("bad.txt", "R 1 2\nG 3 x\n");
  const std::string notJpeg = MakeText("fake.jpg", "not a picture");
  const std::string previous = "the previous content";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Empty when the target lies in a folder that does not exist, as no earlier content can be
    // placed there.
    std::string output;
    std::string message;
  };
  // The marker bitmap message repeats the name's extension in upper case, so out.jpg gives .JPG. A
  // name without one leaves two spaces in a row in the text, and the comparison is exact.
  const Case cases[] = {
      {"missing image",
       {"render", "%OUT%", "--image", File("absent.bmp")},
       "out.bmp",
       "Cannot open file " + File("absent.bmp") + "."},
      {"not a JPEG", {"render", "%OUT%", "--image", notJpeg}, "out.bmp", "JPEG error #52."},
      {"malformed marker file after a good one",
       {"export", "%OUT%", "--markers", good, "--markers", bad},
       "out.txt",
       "Invalid numeric input."},
      {"missing marker file", {"markers", "%OUT%", "--markers", File("absent.txt")}, "out.bmp", "File not found."},
      {"marker bitmap under a JPEG name",
       {"markers", "%OUT%", "--markers", good},
       "out.jpg",
       "Can not save mask to a .JPG file"},
      {"marker bitmap under a name without extension", {"markers", "%OUT%"}, "out", "Can not save mask to a  file"},
      {"export into a missing folder", {"export", File("absent/out.txt"), "--markers", good}, "", "Invalid filename."},
      {"render into a missing folder",
       {"render", File("absent/out.bmp"), "--image", MakeImage("p.bmp", 4, 4)},
       "",
       "Cannot create file " + File("absent/out.bmp") + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the cases are constant and the placeholder has to be replaced by the full
    // path of this case's output.
    std::vector<std::string> args = c.args;
    const std::string output = c.output.empty() ? "" : File(c.output);
    for (std::string& a : args)
      if (a == "%OUT%") a = output;
    // The target already holds text before the run, so a command that emptied or replaced it
    // before failing would be caught below.
    if (!output.empty()) WriteAll(output, previous);
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 1);
    // The whole of standard error is compared: one line with the program's name and the message,
    // and no usage text as after a refused command line.
    EXPECT_EQ(r.err, "punctara-batch: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
    if (!output.empty()) {
      EXPECT_EQ(ReadAll(output), previous);
    }
  }
  // The two cases that write into the missing folder must not create it either.
  EXPECT_FALSE(std::filesystem::exists(File("absent")));
}

TEST_F(Batch, CountPrintsOneCsvRowPerReadableFile) {
  std::string full;
  // Fills the table exactly to its limit with G markers, so the two R lines that follow find no
  // room. The row then shows 65535 for G and 0 for R.
  for (int i = 0; i < MarkerTable::kCapacity; ++i) full += "g 1 1\n";
  full += "R 1 1\nR 1 1\n";  // beyond the table's limit: read, not counted
  const std::string a = MakeText("a.txt", kMarkers);
  // A file name with a comma, quotes and a line break forces the CSV quoting: the field is
  // enclosed in quotes and the inner quotes are doubled. The content also mixes line endings and
  // letter cases.
  const std::string odd = MakeText("with, \"quotes\"\nand a line.txt", "K 1 1\nk 2 2\r\n");
  const std::string fullFile = MakeText("full.txt", full);
  const std::string empty = MakeText("empty.txt", "");
  const std::string bad = MakeText("bad.txt", "R 1 2\nB , ,\n");
  const RunResult r = Run({"count", a, File("absent.txt"), odd, bad, fullFile, empty});
  // The absent and the malformed file make the status 1, yet the files after them are still
  // counted. Rows and messages both follow the order of the arguments.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "file,R,G,B,K,total\n" + a + ",1,1,1,1,4\n" + "\"" + File("with, \"\"quotes\"\"\nand a line.txt") +
                       "\",0,0,0,2,2\n" + fullFile + ",0,65535,0,0,65535\n" + empty + ",0,0,0,0,0\n");
  EXPECT_EQ(r.err, "punctara-batch: File not found.\npunctara-batch: Invalid numeric input.\npunctara-batch: " +
                       fullFile + ": 2 markers could not be placed: the table holds at most 65535\n");

  const RunResult ok = Run({"count", a});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.err, "");
}

TEST_F(Batch, CountNamesItsClassColumnsWithTheNamesGiven) {
  const std::string a = MakeText("a.txt", kMarkers);
  const RunResult r = Run({"count", "--names", "GFP+,mCherry+,double,none", a});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "file,GFP+,mCherry+,double,none,total\n" + a + ",1,1,1,1,4\n");
  // Quoted names keep their commas and quotes, written back as CSV; an empty
  // name leaves the letter; any Unicode text is a name.
  const RunResult quoted = Run({"count", a, "--names", "\"adult, female\",\"say \"\"hi\"\"\",,\xC3\xA9t\xC3\xA9"});
  EXPECT_EQ(quoted.status, 0) << quoted.err;
  // Cutting at the first line feed leaves the header row. That works because a class name cannot
  // hold a line break.
  EXPECT_EQ(quoted.out.substr(0, quoted.out.find('\n')),
            "file,\"adult, female\",\"say \"\"hi\"\"\",B,\xC3\xA9t\xC3\xA9,total");
}

TEST_F(Batch, NamesThatCannotBeUsedAreAUsageErrorSayingWhy) {
  const std::string a = MakeText("a.txt", kMarkers);
  // The name of 41 characters is one past the limit. In G,,,y the second name is empty, so class G
  // falls back to its letter and clashes with the first class, which was just named G.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"count", a, "--names", "a,b,c"}, "--names wants four names, for R, G, B and K, not 3"},
      {{"count", a, "--names", "a,b,c,d,e"}, "--names wants four names, for R, G, B and K, not 5"},
      {{"count", a, "--names", "a,\"b,c,d"}, "--names wants four names separated by commas, quoted as in CSV"},
      {{"count", a, "--names", "a,b,c," + std::string(41, 'x')}, "A class name can have at most 40 characters"},
      {{"count", a, "--names", "a,b\tc,d,e"}, "A class name cannot hold a line break or a control character"},
      {{"count", a, "--names", "a,b,\xFF,d"}, "A class name must be valid UTF-8 text"},
      {{"count", a, "--names", "G,,,y"}, "Two classes cannot have the same name \"G\""},
      {{"count", a, "--names", "a,b,c,d", "--names", "a,b,c,d"}, "--names given twice"},
      {{"count", a, "--names"}, "--names needs a value"},
      {{"export", File("out.txt"), "--names", "a,b,c,d"}, "--names is for count only"},
      {{"render", File("out.bmp"), "--names", "a,b,c,d"}, "--names is for count only"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args.back());
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the start, so this tests the prefix. The message
    // itself is searched for, which allows other text around it.
    EXPECT_EQ(r.err.rfind("punctara-batch: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(File("out.txt")));
  EXPECT_FALSE(std::filesystem::exists(File("out.bmp")));
}

TEST_F(Batch, CommandLinesThatAreNotValidShowTheUsage) {
  // The files named here do not exist, so status 2 instead of 1 shows that the command line is
  // refused before a file is opened. Option values depend on letter case, as Safe and AUTO show,
  // while file extensions do not. A display point of 65536 is refused, as are points in falling
  // order.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"draw", "out.bmp"},
      {"render"},
      {"render", "a.bmp", "b.bmp"},
      {"render", "a.bmp", "--image"},
      {"render", "a.bmp", "--extent", "10x10"},
      {"render", "a.bmp", "--colour", "red"},
      {"render", "a.bmp", "--marker-style", "bold"},
      {"render", "a.bmp", "--marker-style", "contrast", "--class-colours"},
      {"render", "a.bmp", "--class-colours", "Safe"},
      {"render", "a.bmp", "--display"},
      {"render", "a.bmp", "--display", ""},
      {"render", "a.bmp", "--display", "AUTO"},
      {"render", "a.bmp", "--display", "200"},
      {"render", "a.bmp", "--display", "200,100"},
      {"render", "a.bmp", "--display", "0,65536"},
      {"render", "a.bmp", "--display", "0,255,11"},
      {"render", "a.bmp", "--display", "auto", "--display", "1,2"},
      {"markers", "a.bmp", "--display", "auto"},
      {"export", "a.txt", "--display", "0,255"},
      {"markers", "a.bmp", "--marker-style", "contrast"},
      {"export", "a.txt", "--class-colours", "safe"},
      {"export", "a.txt", "--mask", "m.bmp"},
      {"export", "a.txt", "--image", "p.bmp", "--extent", "10x10"},
      {"markers", "a.bmp", "--extent", "0x10"},
      {"markers", "a.bmp", "--extent", "10"},
      {"markers", "a.bmp", "--extent", "10x10", "--extent", "10x10"},
      {"export", "a.txt", "--size", "5", "--size", "6"},
      {"count"},
      {"count", "a.txt", "--size", "5"},
      {"counts"},
      {"counts", "f1", "f2"},
      {"counts", "f", "-o"},
      {"counts", "f", "-o", "a.csv", "-o", "b.csv"},
      {"points", "f", "--size", "5"},
  };
  for (const auto& args : cases) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("punctara-batch: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
  }
  // The program runs inside this folder, so a relative output name would have landed here. The
  // check relies on Run having removed its own two capture files.
  EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "a usage error wrote a file";
  // The reason has to be the first line of standard error, complete up to its line feed, with the
  // rest following it.
  EXPECT_EQ(Run({"render", "a.bmp", "--display", "9,3"})
                .err.rfind("punctara-batch: --display wants a black point below the white point, not \"9,3\"\n", 0),
            0u);
}

TEST_F(Batch, HelpAndVersion) {
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage:", 0), 0u);
  EXPECT_NE(help.out.find("punctara-batch count   FILE..."), std::string::npos);
  EXPECT_NE(help.out.find("punctara-batch counts  FOLDER [-o FILE]"), std::string::npos);
  EXPECT_NE(help.out.find("punctara-batch points  FOLDER [-o FILE]"), std::string::npos);
  EXPECT_EQ(help.err, "");
  // Asking for help wins over an otherwise valid command, even as the last argument, and prints
  // the same text.
  EXPECT_EQ(Run({"export", "x.txt", "--help"}).out, help.out);

  const RunResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("punctara-batch ") + kProgramVersion + "\n");
}

// Runs the program with standard output on a file that cannot grow (a file
// size limit of 0, as on a full disk) and standard error on a pipe.
RunResult RunWithUnwritableOutput(const std::string& outPath, const std::vector<std::string>& args) {
  // The argument list is built before the fork, so the child has no memory to allocate between
  // fork and exec.
  std::vector<std::string> all{PUNCTARA_BATCH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int errPipe[2];
  RunResult result;
  // The size limit applies to files and not to pipes, so the program can still report its failure
  // through this one.
  if (::pipe(errPipe) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit none{0, 0};
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The limit, the ignored signal and the redirected descriptors all survive the exec. Codes 99
    // for a failed setup and 98 for a failed start differ from the 1 the test expects, so neither
    // passes for the program's own failure.
    if (out < 0 || ::setrlimit(RLIMIT_FSIZE, &none) != 0 || ::dup2(out, 1) < 0 || ::dup2(errPipe[1], 2) < 0)
      ::_exit(99);
    ::close(errPipe[0]);
    ::execv(PUNCTARA_BATCH, argv.data());
    ::_exit(98);
  }
  ::close(errPipe[1]);
  char buffer[256];
  // The parent has closed its own write end by now, otherwise this loop would not see the end of
  // the pipe. Reading to the end before waiting keeps a child with many messages from blocking on
  // a full pipe.
  for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;)
    result.err.append(buffer, static_cast<std::size_t>(n));
  ::close(errPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST_F(Batch, StandardOutputThatCannotBeWrittenIsAFailure) {
  const std::string m = MakeText("m.txt", "B 3 4\n");
  // Three kinds of output are tried: rows, help and version. Help and version end with 0 when they
  // can be written, so the status must reflect the failed write as well.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"count", m}, {"--help"}, {"--version"}}) {
    SCOPED_TRACE(args.front());
    const RunResult r = RunWithUnwritableOutput(File("out"), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "punctara-batch: cannot write to standard output: File too large\n");
  }
}

// The table's limit holds as in the window, but the batch tool says how many
// markers it could not place, counted over every marker file; the command
// still succeeds.
TEST_F(Batch, MarkersBeyondTheTablesLimitAreCountedOnStandardError) {
  std::string many;
  // Either file fits by itself, but together they hold 80000 markers, and 80000 - 65535 = 14465
  // find no place. The single file in the second run must therefore produce no message.
  for (int i = 0; i < 40000; ++i) many += "r 1 1\n";
  const std::string a = MakeText("a.txt", many), b = MakeText("b.txt", many);
  const RunResult r = Run({"export", "out.txt", "--markers", a, "--markers", b});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "punctara-batch: 14465 markers could not be placed: the table holds at most 65535\n");
  const RunResult fits = Run({"export", "out.txt", "--markers", a});
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(fits.err, "");
}

// A folder counted through the window's session, then its sheets from the
// batch tool: the same bytes as the window's Export counts and points.
TEST_F(Batch, CountsAndPointsAreTheWindowsSheetsByteForByte) {
  const std::string folder = File("plates");
  std::filesystem::create_directory(folder);
  // Numbers in names are ordered by value, so the session's order is the quoted name at 0,
  // plate2.png at 1 and plate10.bmp at 2. Plain character order would put plate10 before plate2.
  // The text file added next is not listed.
  for (const char* name : {"plate10.bmp", "plate2.png", "plate, \"1\".bmp"})
    MakeImage(std::string("plates/") + name, 20, 10);
  MakeText("plates/notes.txt", "not a picture");
  // Set in this process and inherited by the program through environ, so both would use this
  // folder for state. The check further down expects it not to have been created.
  const std::string state = File("state");
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  {
    // The session is declared after the worker and the document it is given, so it is destroyed
    // before them. The block ends before the batch tool reads the folder.
    BackgroundWork work(1);
    Document doc;
    FolderSession session(doc, work, folder);
    ClassNames names;
    // The batch runs below get no --names, so the GFP+ in their sheets has to come from what the
    // session left in the folder.
    names.Set(MarkerClass::G, "GFP+");
    session.SetNames(names);
    session.GoTo(0);
    doc.AddMarker(MarkerClass::G, 3, 4);
    doc.AddMarker(MarkerClass::K, 5, 6);
    // Index 1 is skipped on purpose: plate2.png then has to appear in the counts with zeros and
    // "no" under visited, and has no line among the points.
    session.GoTo(2);
    doc.AddMarker(MarkerClass::R, 7, 8);
    session.ExportCounts(File("window-counts.csv"));
    session.ExportPoints(File("window-points.csv"));
  }
  const std::string counts = ReadAll(File("window-counts.csv"));
  EXPECT_EQ(counts,
            "image,R,GFP+,B,K,total,visited\r\n"
            "\"plate, \"\"1\"\".bmp\",0,1,0,1,2,yes\r\n"
            "plate2.png,0,0,0,0,0,no\r\n"
            "plate10.bmp,1,0,0,0,1,yes\r\n");
  const RunResult out = Run({"counts", "plates"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(out.out, counts);
  // The option stands before the folder here, so its place among the arguments must not matter.
  // With -o the sheet goes to the file and standard output stays empty.
  const RunResult toFile = Run({"points", "-o", "points.csv", "plates"});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadAll(File("points.csv")), ReadAll(File("window-points.csv")));
  EXPECT_EQ(ReadAll(File("points.csv")),
            "image,class,x,y\r\n\"plate, \"\"1\"\".bmp\",GFP+,3,4\r\n\"plate, \"\"1\"\".bmp\",K,5,6\r\n"
            "plate10.bmp,R,7,8\r\n");
  EXPECT_FALSE(std::filesystem::exists(state)) << "a writable folder keeps its files beside its pictures";

  std::filesystem::create_directory(File("empty"));
  const RunResult empty = Run({"counts", "empty", "-o", "none.csv"});
  EXPECT_EQ(empty.status, 1);
  // The message gives the full resolved path although the argument was relative, so the expected
  // text is resolved too, in case the temporary folder is reached through a symbolic link.
  EXPECT_EQ(empty.err, "punctara-batch: The folder " + std::filesystem::canonical(File("empty")).string() +
                           " holds no pictures: no JPEG, BMP, PNG or TIFF file is in it.\n");
  EXPECT_FALSE(std::filesystem::exists(File("none.csv")));
}

TEST_F(Batch, OutputNamedDashIsAFile) {
  const std::string m = MakeText("m.txt", "B 3 4\n");
  // A dash is not a request for standard output: the text goes to a file of that name in the test
  // folder and standard output stays empty.
  const RunResult r = Run({"export", "-", "--markers", m});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadAll(File("-")), "; Color   X   Y\r\nB 3 4\r\n");
}

}  // namespace
}  // namespace punctara
