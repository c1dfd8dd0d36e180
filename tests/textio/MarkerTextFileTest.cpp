// Writing and reading the marker text file on disk: exact bytes, the round
// trip, and what each failure reports and leaves behind.
#include "textio/MarkerTextFile.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <functional>
#include <optional>

#include "common/Error.h"
#include "common/SafeFile.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::ReadText;
using test::ScratchFolder;
using test::WriteText;

// Exercises the export and import of marker text through real files in scratch folders. A Document
// owns a table that asks it for marker size and image extent, so a test can change these and the
// table follows. Tests fill one, write it, then compare the file's bytes or read the file back and
// compare Centres. Failing runs are checked by error code, and also by what is left: the table's
// markers, the earlier file's text, or the number of entries in the folder.
struct Document {
  std::int32_t size = 20;
  ImageExtent extent{625, 385};
  // Both callbacks capture `this`, so a Document has to stay where it was built. `size` and
  // `extent` are declared above the table so that they hold their values before it is constructed.
  MarkerTable table{[this] { return size; }, [this] { return extent; }};
};

// Leaves out the marker size, so tables with different sizes can be compared by class and position
// alone. The defaulted comparison lets whole vectors go into EXPECT_EQ.
struct Centre {
  MarkerClass cls;
  std::int32_t x, y;
  bool operator==(const Centre&) const = default;
};

// Keeps table order, so comparisons also check the order of markers. The result of ClassOfColour
// is dereferenced unchecked, which needs every marker to have the fill colour of a class.
std::vector<Centre> Centres(const MarkerTable& table) {
  std::vector<Centre> out;
  for (const Marker& m : table.Markers()) out.push_back({*ClassOfColour(m.FillColour), CentreX(m), CentreY(m)});
  return out;
}

// The code of the IoError that `action` throws, or 0.
int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const IoError& e) {
    // Only IoError is turned into a code; another exception type passes through to the caller.
    return e.Code();
  }
  return 0;
}

const std::string kHeader = "; Color   X   Y\r\n";

TEST(MarkerTextFile, WritesTheStrictForm) {
  struct Case {
    const char* name;
    std::function<void(Document&)> fill;
    std::string bytes;
  };
  // The second case does not build on kHeader but spells out its bytes, so it checks the constant
  // as well as the writer.
  const Case cases[] = {
      {"empty table", [](Document&) {}, kHeader},
      {"two markers",
       [](Document& d) {
         d.table.AddMarker(MarkerClass::R, 10, 20);
         d.table.AddMarker(MarkerClass::B, 300, 7);
       },
       "\x3B\x20\x43\x6F\x6C\x6F\x72\x20\x20\x20\x58\x20\x20\x20\x59\x0D\x0A"
       "\x52\x20\x31\x30\x20\x32\x30\x0D\x0A"
       "\x42\x20\x33\x30\x30\x20\x37\x0D\x0A"},
      {"every class, centres off the image and at the 32-bit limits",
       [](Document& d) {
         d.size = 0;  // the corner is the centre
         d.table.AddMarker(MarkerClass::G, 0, 0);
         d.table.AddMarker(MarkerClass::K, 625, 385);
         d.table.AddMarker(MarkerClass::R, 1, 1);
         d.table.AddMarker(MarkerClass::B, 1, 1);
         // Positions count from 1, so 3 is the R marker. The far values go in through MoveMarker
         // because AddMarker would clamp them to the image.
         d.table.MoveMarker(3, -7, -1000);
         d.table.MoveMarker(4, INT_MIN, INT_MAX);
       },
       kHeader + "G 0 0\r\nK 625 385\r\nR -7 -1000\r\nB -2147483648 2147483647\r\n"},
      {"even size, odd size",
       [](Document& d) {
         d.table.AddMarker(MarkerClass::R, 100, 50);
         d.size = 7;
         // Going from size 20 to 7 must leave the first centre at 100, 50, as the expected text
         // shows; the next marker is added at the odd size.
         d.table.ResizeMarkers();
         d.table.AddMarker(MarkerClass::G, 33, 44);
       },
       kHeader + "R 100 50\r\nG 33 44\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    Document doc;
    c.fill(doc);
    const std::string path = dir / "markers.txt";
    WriteMarkerTextFile(path, doc.table);
    EXPECT_EQ(ReadText(path), c.bytes);
    EXPECT_EQ(dir.Names().size(), 1u) << "a temporary file was left behind";
  }
  EXPECT_EQ(kHeader.size(), 17u);
}

TEST(MarkerTextFile, ExportReplacesAnExistingFile) {
  ScratchFolder dir;
  const std::string path = dir / "markers.txt";
  // Far longer than the 24 bytes that replace it, so an overwrite without truncation would leave a
  // visible tail of x.
  WriteText(path, std::string(100000, 'x'));
  Document doc;
  doc.table.AddMarker(MarkerClass::K, 1, 2);
  WriteMarkerTextFile(path, doc.table);
  EXPECT_EQ(ReadText(path), kHeader + "K 1 2\r\n");
}

TEST(MarkerTextFile, ExportThenImportGivesBackClassesAndCentres) {
  ScratchFolder dir;
  const std::string path = dir / "markers.txt";
  Document source;
  // Includes both corners of the 625 by 385 extent, which must not be clamped, and the same B
  // marker twice, which must not be merged.
  const std::vector<Centre> placed = {{MarkerClass::R, 0, 0},
                                      {MarkerClass::G, 625, 385},
                                      {MarkerClass::B, 17, 300},
                                      {MarkerClass::K, 400, 1},
                                      {MarkerClass::B, 17, 300}};
  for (const Centre& c : placed) source.table.AddMarker(c.cls, c.x, c.y);
  WriteMarkerTextFile(path, source.table);

  Document target;
  target.size = 9;  // imported markers take the size in force
  ReadMarkerTextFile(path, target.table);
  EXPECT_EQ(Centres(target.table), placed);
  for (const Marker& m : target.table.Markers()) EXPECT_EQ(m.Width, 9);
  EXPECT_EQ(target.table.Counter(MarkerClass::B), 2);

  // A second import appends after what is there.
  ReadMarkerTextFile(path, target.table);
  std::vector<Centre> twice = placed;
  twice.insert(twice.end(), placed.begin(), placed.end());
  EXPECT_EQ(Centres(target.table), twice);
}

TEST(MarkerTextFile, ImportHandsOverNumbersAsWrittenAndClampsOnlyInTheTable) {
  ScratchFolder dir;
  const std::string path = dir / "markers.txt";
  Document source;
  // With size 0 a marker's corner is its centre, so the values given to MoveMarker reach the file
  // unchanged.
  source.size = 0;
  source.table.AddMarker(MarkerClass::G, 1, 1);
  source.table.AddMarker(MarkerClass::R, 1, 1);
  source.table.MoveMarker(1, INT_MIN, -5);
  source.table.MoveMarker(2, 9999, INT_MAX);
  WriteMarkerTextFile(path, source.table);

  std::vector<Centre> read;
  // This overload hands each marker to a callback with no table between, so the numbers must
  // arrive exactly as written, even far outside the image.
  ReadMarkerTextFile(path, [&](MarkerClass c, std::int32_t x, std::int32_t y) { read.push_back({c, x, y}); });
  EXPECT_EQ(read, (std::vector<Centre>{{MarkerClass::G, INT_MIN, -5}, {MarkerClass::R, 9999, INT_MAX}}));

  Document target;
  ReadMarkerTextFile(path, target.table);
  // The same file read into a table is clamped to the extent: INT_MIN and -5 become 0, 9999
  // becomes 625 and INT_MAX becomes 385.
  EXPECT_EQ(Centres(target.table), (std::vector<Centre>{{MarkerClass::G, 0, 0}, {MarkerClass::R, 625, 385}}));
}

TEST(MarkerTextFile, ImportReadsPastAFullTable) {
  ScratchFolder dir;
  const std::string path = dir / "many.txt";
  std::string text;
  // Five lines more than the table holds; the surplus is dropped without an error, so the count
  // stays at kCapacity and the 106 can only come from the bad line that follows.
  for (int i = 0; i < MarkerTable::kCapacity + 5; ++i) text += "k 1 1\n";
  text += "R 1 x\n";  // after the table is full, yet still read
  WriteText(path, text);
  Document doc;
  EXPECT_EQ(CodeOf([&] { ReadMarkerTextFile(path, doc.table); }), 106);
  EXPECT_EQ(doc.table.Count(), MarkerTable::kCapacity);
}

TEST(MarkerTextFile, ImportOfAMalformedFileKeepsEarlierMarkers) {
  ScratchFolder dir;
  const std::string path = dir / "bad.txt";
  WriteText(path, "; Color   X   Y\r\nR 1 2\r\nG 3 4\r\nB 5 6x\r\nK 7 8\r\n");
  Document doc;
  // Present before the import, so the result shows both that old markers survive and that new ones
  // are appended. R and G are placed, `6x` fails, and K 7 8 is never reached.
  doc.table.AddMarker(MarkerClass::K, 50, 50);
  try {
    ReadMarkerTextFile(path, doc.table);
    FAIL() << "no failure";
  } catch (const IoError& e) {
    EXPECT_EQ(e.Code(), 106);
    EXPECT_STREQ(e.what(), "Invalid numeric input");
  }
  EXPECT_EQ(Centres(doc.table),
            (std::vector<Centre>{{MarkerClass::K, 50, 50}, {MarkerClass::R, 1, 2}, {MarkerClass::G, 3, 4}}));
}

TEST(MarkerTextFile, MissingFileOrFolderFailsBeforeAnythingChanges) {
  ScratchFolder dir;
  // An ordinary file, used below as if it were a folder; its text is compared at the end to show
  // that the failed export did not touch it.
  WriteText(dir / "plain", "R 1 2\r\n");
  struct Case {
    const char* name;
    std::string path;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"missing file", dir / "absent.txt", 2, "File not found"},
      {"missing folder", dir / "absent/markers.txt", 3, "Invalid filename"},
      {"file used as a folder", dir / "plain/markers.txt", 3, "Invalid filename"},
      {"empty name", "", 3, "Invalid filename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.table.AddMarker(MarkerClass::G, 5, 5);
    try {
      ReadMarkerTextFile(c.path, doc.table);
      // Unlike FAIL, ADD_FAILURE does not return from the test, so the remaining cases still run.
      ADD_FAILURE() << "import did not fail";
    } catch (const IoError& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(doc.table.Count(), 1);
    // Export to the missing file would simply create it, so that case is import only. The
    // std::string makes this a comparison of text rather than of pointers.
    if (std::string(c.name) != "missing file") {
      // Export cannot create the file there either.
      try {
        WriteMarkerTextFile(c.path, doc.table);
        ADD_FAILURE() << "export did not fail";
      } catch (const IoError& e) {
        EXPECT_EQ(e.Code(), c.code);
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
  EXPECT_EQ(ReadText(dir / "plain"), "R 1 2\r\n");
}

// Runs `action` with the rights of an ordinary user, so that file modes count
// even when the tests run as root. Returns what the action returns, or
// nothing when no ordinary user could be taken on.
std::optional<int> AsOrdinaryUser(const std::function<int()>& action) {
  // Without root rights file modes already count, so the action runs in this process and no child
  // is needed.
  if (::geteuid() != 0) return action();
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const gid_t nobody = 65534;
    // The order matters: once setuid has given up root, the calls that change groups would be
    // refused. Status 255 is kept for a failure here, so an action has to return 0 to 254.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(255);
    ::_exit(action());
  }
  // An exit status carries only 8 bits, enough for the small codes used here. A child ended by a
  // signal counts as no result, just like 255.
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return std::nullopt;
  return WEXITSTATUS(status);
}

TEST(MarkerTextFile, RefusedAccessReportsCode5AndChangesNothing) {
  ScratchFolder dir;
  ::chmod(dir.Path().c_str(), 0777);  // the folder itself stays open to everyone
  const std::string readOnly = dir / "read-only.txt";
  const std::string unreadable = dir / "unreadable.txt";
  const std::string before = kHeader + "R 1 2\r\n";
  WriteText(readOnly, before);
  WriteText(unreadable, before);
  ::chmod(readOnly.c_str(), 0444);
  ::chmod(unreadable.c_str(), 0000);

  // The Document is built inside the action because that may run in a child process, whose changes
  // to memory never reach this one; only the returned code does.
  const auto exportCode = AsOrdinaryUser([&] {
    Document doc;
    doc.table.AddMarker(MarkerClass::B, 3, 3);
    return CodeOf([&] { WriteMarkerTextFile(readOnly, doc.table); });
  });
  const auto importCode = AsOrdinaryUser([&] {
    Document doc;
    const int code = CodeOf([&] { ReadMarkerTextFile(unreadable, doc.table); });
    // 254 reports that markers were placed despite the refusal; it differs from the expected 5 and
    // from the 255 that AsOrdinaryUser reserves.
    return doc.table.Count() == 0 ? code : 254;
  });
  if (!exportCode || !importCode) GTEST_SKIP() << "running as root and unable to take on an ordinary user";
  // The folder is writable by everyone, so creating or renaming a file in it would be allowed; the
  // refusal has to come from the mode of the target file itself.
  EXPECT_EQ(*exportCode, 5);
  EXPECT_EQ(*importCode, 5);
  EXPECT_EQ(ReadText(readOnly), before);
  EXPECT_EQ(dir.Names().size(), 2u) << "a temporary file was left behind";
}

TEST(MarkerTextFile, WriteFailureLeavesThePreviousFileUntouched) {
  struct Case {
    const char* name;
    int markers;
    std::size_t failAfter;
  };
  // The limits are chosen by byte count. The header is 17 bytes, so 5 falls inside it and 20 falls
  // in the first marker line. Lines of the last case average a little over 10 bytes, so 20000 of
  // them make about 209000 bytes and 150000 falls well within.
  const Case cases[] = {
      {"empty table, fails on the header", 0, 5},
      {"fails at the final write", 3, 20},
      {"fails mid-stream", 20000, 150000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    const std::string path = dir / "markers.txt";
    const std::string before = kHeader + "G 9 9\r\n";
    WriteText(path, before);
    Document doc;
    for (int i = 0; i < c.markers; ++i) doc.table.AddMarker(MarkerClass::R, i % 600, i % 300);
    SafeFile file;
    // Passing in the SafeFile lets the test plant the failure, so no full disk is needed.
    file.FailWritesAfter(c.failAfter, ENOSPC);
    try {
      WriteMarkerTextFile(path, doc.table, file);
      ADD_FAILURE() << "no failure";
    } catch (const IoError& e) {
      // ENOSPC keeps its own number, 28 on Linux, and is not turned into code 101 with its "Disk
      // full" text.
      EXPECT_EQ(e.Code(), ENOSPC);
      EXPECT_STREQ(e.what(), "I/O error 28");
    }
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(dir.Names().size(), 1u) << "a temporary file was left behind";
  }
}

}  // namespace
}  // namespace punctara
