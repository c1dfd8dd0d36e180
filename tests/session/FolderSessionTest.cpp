// The folder session on a real document: markers kept per picture without a
// save step, their undo steps, the state a reopened folder comes back to,
// unreadable files, a second window, a folder that cannot be written,
// counts read in the background and rescans.
#include "session/FolderSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/Error.h"
#include "session/FolderListing.h"
#include "session/SessionFixtures.h"
#include "support/TestFiles.h"

// POSIX leaves this declaration to the program. The kill test copies these variables into the
// environment of the process it starts.
extern char** environ;

namespace punctara {
namespace {

using test::ReadText;
using test::ScratchFolder;
using test::WriteText;

// The exact bytes expected of a marker file. The caller gives each line its CRLF, and an empty
// argument stands for a file with the header alone, as left when every marker was undone.
std::string MarkerText(const std::string& lines) { return std::string(test::kHeader) + lines; }

// Sessions are locals of the test bodies, so they are gone before these members, which their
// failure callback reaches through `this`. Keep it so: a session stored in the fixture would
// depend on the order of the members.
class FolderSessionTest : public ::testing::Test {
 protected:
  // The tests address rows by number and rely on natural order: p1, p2, p3 and p10 are rows 0 to
  // 3. Bytewise order would put p10 second.
  void SetUp() override {
    for (const char* name : {"p1.bmp", "p2.png", "p3.bmp", "p10.bmp"}) test::MakePicture(folder / name);
  }
  // The session works on the caller's document, so declare the document first and let it outlive
  // the session. Both folders are the same at every call, which lets a second Open find what the
  // first left on disk.
  std::unique_ptr<FolderSession> Open(Document& doc) {
    return std::make_unique<FolderSession>(
        doc, work, folder.Path(),
        [this](const std::string& failure) {
          // Tests read `reports` under the same mutex, so a report coming from a worker thread
          // cannot race with them.
          std::lock_guard lock(mutex);
          reports.push_back(failure);
        },
        state.Path());
  }
  std::string Marker(const std::string& picture) const { return folder / MarkerFileNameOf(picture); }

  ScratchFolder folder, state;
  BackgroundWork work{2};
  std::mutex mutex;
  std::vector<std::string> reports;
};

TEST_F(FolderSessionTest, EachPictureKeepsItsMarkersAndItsUndoStepsWithoutASaveStep) {
  Document doc;
  auto session = Open(doc);
  EXPECT_EQ(session->Rows().size(), 4u);
  EXPECT_EQ(session->Rows()[3].Name, "p10.bmp");  // natural order
  EXPECT_EQ(session->StartIndex(), 0u);
  session->GoTo(0);
  EXPECT_EQ(doc.ImageName(), folder / "p1.bmp");
  doc.AddMarker(MarkerClass::R, 5, 6);
  doc.AddMarker(MarkerClass::G, 7, 8);
  session->GoTo(1);  // leaving writes at once
  // GoTo has replaced the table by that of p2, which has no marker file yet.
  EXPECT_EQ(doc.Markers().Count(), 0);
  EXPECT_FALSE(doc.History().CanUndo());  // no step of another picture
  doc.AddMarker(MarkerClass::B, 1, 1);
  // The files are read right after this with no Flush between, so End must have finished its
  // writes when it returns. It also writes the B marker, which no change of picture has written.
  session->End();
  EXPECT_EQ(ReadText(Marker("p1.bmp")), MarkerText("R 5 6\r\nG 7 8\r\n"));
  EXPECT_EQ(ReadText(Marker("p2.png")), MarkerText("B 1 1\r\n"));
  EXPECT_FALSE(std::filesystem::exists(Marker("p3.bmp")));  // never visited, never written

  // End does not close the session: it can go on to other pictures and be ended again.
  session->GoTo(0);
  // At counts from 1, so At(2) is the G marker with x 7. The ASSERT stops the test before At could
  // be asked for a marker that is not there.
  ASSERT_EQ(doc.Markers().Count(), 2);
  EXPECT_EQ(CentreX(doc.Markers().At(2)), 7);
  // The picture's own steps are back: Undo takes the G marker away...
  ASSERT_TRUE(doc.History().CanUndo());
  doc.Undo();
  EXPECT_EQ(doc.Markers().Count(), 1);
  doc.Undo();
  EXPECT_EQ(doc.Markers().Count(), 0);
  // ...and never takes away the loaded markers themselves, which are the
  // picture's saved state: with the two steps undone there is no more.
  EXPECT_FALSE(doc.History().CanUndo());
  // An empty table is written as well: the file shrinks to its header and is not deleted,
  // otherwise the old two markers would come back.
  session->End();
  EXPECT_EQ(ReadText(Marker("p1.bmp")), MarkerText(""));
}

TEST_F(FolderSessionTest, AReopenedFolderGoesToThePictureOpenLastWithItsVisitedMarksAndNames) {
  {
    Document doc;
    auto session = Open(doc);
    ClassNames names;
    names.Set(MarkerClass::R, "GFP+");
    session->SetNames(names);
    session->GoTo(0);
    // Row 1 is passed over, so only p1 and p3 count as visited, and p3 is the last one because it
    // is current when the scope closes.
    session->GoTo(2);
    doc.AddMarker(MarkerClass::K, 3, 4);
  }  // the session ends with the window
  // The state file ends its lines with LF, unlike the marker files. Only the class that was given
  // a name has a name line, and the K marker is in p3's own file.
  EXPECT_EQ(ReadText(folder / ".punctara-folder"),
            "punctara-folder 1\nlast=p3.bmp\nname.R=GFP+\nvisited=p1.bmp\nvisited=p3.bmp\n");
  Document doc;
  auto session = Open(doc);
  // last=p3.bmp is looked up among the rows p1, p2, p3, p10 and gives 2. StartIndex only tells the
  // place; the picture is opened by the GoTo below.
  EXPECT_EQ(session->StartIndex(), 2u);
  EXPECT_EQ(session->Names().Given(MarkerClass::R), "GFP+");
  EXPECT_TRUE(session->Rows()[0].Visited);
  EXPECT_FALSE(session->Rows()[1].Visited);
  session->GoTo(session->StartIndex());
  EXPECT_EQ(doc.Markers().Count(), 1);
}

// The counting half of the kill test, run as a process of its own (this
// program started again): a fork of a program with threads would share their
// locks' state at the moment of the fork.
constexpr char kChildFolder[] = "PUNCTARA_TEST_KILLED_FOLDER";
// Both variables must be set for the counting half to run, so an ordinary run of all tests skips
// it and does not hang in its endless wait.
constexpr char kChildState[] = "PUNCTARA_TEST_KILLED_STATE";
// The descriptor on which the child finds the pipe's write end, the first one after the three
// standard streams. The parent puts it there when spawning.
constexpr int kReadyFd = 3;

TEST(FolderSessionKilled, CountsUntilKilled) {
  const char* folder = std::getenv(kChildFolder);
  const char* stateRoot = std::getenv(kChildState);
  if (!folder || !stateRoot) GTEST_SKIP() << "the counting half of a kill test, started by it";
  BackgroundWork work(1);
  Document doc;
  FolderSession session(doc, work, folder, {}, stateRoot);
  session.GoTo(0);
  doc.AddMarker(MarkerClass::R, 1, 2);
  session.GoTo(1);
  doc.AddMarker(MarkerClass::G, 3, 4);
  // R was written by leaving p1. The first change on a newly shown picture is due at once, so this
  // hands over G without a second's wait, and Flush holds back the ready byte until the file is
  // there.
  session.WriteDue(MarkerKeeper::Clock::now());  // the autosave's turn
  session.Flush();
  // Nothing after this hands the change over, so the parent can expect p2's file to hold G alone.
  doc.AddMarker(MarkerClass::B, 5, 6);  // within the second: may be lost
  (void)!::write(kReadyFd, "k", 1);
  // Returning would destroy the session, which writes what is pending as closing a window does,
  // and B would reach the disk. Only the kill may end this process.
  for (;;) ::pause();
}

TEST_F(FolderSessionTest, AKilledSessionLosesAtMostTheChangesOfTheLastSecond) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyFd);
  // The child's test output goes to /dev/null so that it does not mix with the parent's.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=FolderSessionKilled.CountsUntilKilled";
  // posix_spawn takes pointers to mutable characters, hence data() on named strings, which must
  // live until the call returns. A null pointer ends the list.
  char* argv[] = {self.data(), filter.data(), nullptr};
  std::vector<std::string> env = {std::string(kChildFolder) + "=" + folder.Path(),
                                  std::string(kChildState) + "=" + state.Path()};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  // Pointers are taken only once `env` is complete: a vector that grows moves its strings, and
  // short ones keep their characters inside themselves, so earlier pointers would dangle.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn returns the error number itself, so 0 is the only success.
  ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  char c = 0;
  // The parent has closed its own write end, so a child that dies early ends the pipe and read
  // returns 0 instead of blocking for ever. Only the ready byte gives 1.
  const bool signalled = ::read(ready[0], &c, 1) == 1;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  // Checked only after the kill, the wait and the close, so that a failure here leaves neither a
  // process nor a descriptor behind.
  ASSERT_TRUE(signalled) << "the counting process ended before it was ready";

  EXPECT_EQ(ReadText(Marker("p1.bmp")), MarkerText("R 1 2\r\n"));
  EXPECT_EQ(ReadText(Marker("p2.png")), MarkerText("G 3 4\r\n"));
  // Nothing half written or temporary is left, and the lock went with the process.
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{".punctara-folder", ".punctara-folder.lock", "p1.bmp", "p1.bmp.markers.txt",
                                      "p10.bmp", "p2.png", "p2.png.markers.txt", "p3.bmp"}));
  Document doc;
  auto session = Open(doc);
  EXPECT_FALSE(session->ReadOnly());
  // No End ran in the killed process, so last=p2.png, row 1, must have been written while it was
  // working.
  EXPECT_EQ(session->StartIndex(), 1u);
}

TEST_F(FolderSessionTest, APictureOpenedByOpenImageIsNoPictureOfTheSession) {
  // The picture lies in the state folder so that it does not become a row of the session's folder.
  test::MakePicture(state / "elsewhere.bmp");
  Document doc;
  auto session = Open(doc);
  session->GoTo(0);
  doc.AddMarker(MarkerClass::R, 1, 1);
  doc.OpenImage(state / "elsewhere.bmp");  // the markers shown so far are kept first
  EXPECT_EQ(session->Current(), std::nullopt);
  // With no current row this marker belongs to no file of the folder. Neither the autosave nor the
  // GoTo below may put it into p1's file, and row 0 still counts 1, not 2.
  doc.AddMarker(MarkerClass::K, 2, 2);
  session->WriteDue(MarkerKeeper::Clock::now());
  session->GoTo(1);
  session->End();
  EXPECT_EQ(ReadText(Marker("p1.bmp")), MarkerText("R 1 1\r\n"));
  EXPECT_FALSE(std::filesystem::exists(Marker("p2.png")));
  EXPECT_EQ(session->Row(0).Counts.Total(), 1u);
}

TEST_F(FolderSessionTest, APictureThatCannotBeReadIsMarkedAndPassedBy) {
  // The name alone makes a file a row, so p2 stays listed as row 1 and fails only when it is
  // opened.
  WriteText(folder / "p2.png", "not a png");
  Document doc;
  auto session = Open(doc);
  session->GoTo(0);
  doc.AddMarker(MarkerClass::R, 1, 1);
  EXPECT_THROW(session->GoTo(1), Error);
  // The picture shown stays, with its markers and as the current one.
  EXPECT_EQ(session->Current(), 0u);
  EXPECT_EQ(doc.Markers().Count(), 1);
  EXPECT_TRUE(session->Rows()[1].Unreadable);
  EXPECT_FALSE(session->Rows()[1].UnreadableMessage.empty());
  // Both directions skip the unreadable row: from 0 the next is 2, and from 2 the previous is 0.
  EXPECT_EQ(session->NextIndex(), 2u);
  session->GoTo(2);
  EXPECT_EQ(session->PreviousIndex(), 0u);
}

TEST_F(FolderSessionTest, AMarkerFileThatCannotBeReadIsLeftAsItIsUntilThePictureChanges) {
  // The first line is good and the second lacks its numbers. No marker at all is taken from such a
  // file, so the count below is 0, not 1.
  const std::string broken = MarkerText("R 1 2\r\nR x\r\n");
  WriteText(Marker("p1.bmp"), broken);
  Document doc;
  auto session = Open(doc);
  try {
    session->GoTo(0);
    ADD_FAILURE() << "no failure";
  } catch (const IoError& e) {
    EXPECT_EQ(e.Code(), 106);
  }
  // Unlike an unreadable picture, this one is shown and becomes current although GoTo throws: only
  // its markers are missing.
  EXPECT_EQ(session->Current(), 0u);
  EXPECT_EQ(doc.Markers().Count(), 0);
  EXPECT_TRUE(session->Rows()[0].Counts.Failed);
  session->GoTo(1);
  session->End();
  EXPECT_EQ(ReadText(Marker("p1.bmp")), broken);  // leaving without a change writes nothing
  EXPECT_THROW(session->GoTo(0), IoError);
  // The change replaces the whole file, so the readable R 1 2 is gone as well.
  doc.AddMarker(MarkerClass::G, 9, 9);  // the user's own change is kept
  session->End();
  EXPECT_EQ(ReadText(Marker("p1.bmp")), MarkerText("G 9 9\r\n"));
}

TEST_F(FolderSessionTest, ALinkPlantedWhereAMarkerFileBelongsIsNeitherReadNorWrittenThrough) {
  const std::string target = state / "victim.txt";
  WriteText(target, "precious");
  ASSERT_EQ(::symlink(target.c_str(), Marker("p1.bmp").c_str()), 0);
  Document doc;
  auto session = Open(doc);
  EXPECT_EQ(test::MessageOf([&] { session->GoTo(0); }),
            Marker("p1.bmp") + " is a symbolic link: a marker file the program keeps is never read through one");
  // The failed read leaves the picture open, so a marker can be added, and that makes the session
  // try to write. End waits for the attempt, so its report is in before the check.
  doc.AddMarker(MarkerClass::R, 1, 1);
  session->End();
  EXPECT_EQ(ReadText(target), "precious");
  std::lock_guard lock(mutex);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            "The markers cannot be kept in " + Marker("p1.bmp") + ": a symbolic link stands where the file belongs");
}

TEST_F(FolderSessionTest, ASecondWindowOnTheFolderIsReadOnlyAndWritesNothing) {
  Document first, second;
  auto owner = Open(first);
  EXPECT_FALSE(owner->ReadOnly());
  EXPECT_EQ(owner->Notice(), "");
  owner->GoTo(0);
  first.AddMarker(MarkerClass::R, 1, 1);
  owner->End();
  const auto before = folder.Names();

  // The owner has called End but still exists, and that is enough to hold the folder: End does not
  // give up the lock.
  auto other = Open(second);
  EXPECT_TRUE(other->ReadOnly());
  EXPECT_EQ(other->Notice(), "Another window has this folder open: it is shown read-only here and nothing is saved");
  other->GoTo(0);
  EXPECT_EQ(second.Markers().Count(), 1);  // it shows what the first keeps
  // Leaving the picture would normally write this marker. Here it stays in memory only, which is
  // why coming back to p1 shows two: R from the file and K from this window.
  second.AddMarker(MarkerClass::K, 2, 2);
  other->GoTo(1);
  other->End();
  EXPECT_EQ(ReadText(Marker("p1.bmp")), MarkerText("R 1 1\r\n"));
  EXPECT_EQ(folder.Names(), before);
  // Within its run the read-only window still finds what it counted.
  other->GoTo(0);
  EXPECT_EQ(second.Markers().Count(), 2);
}

TEST_F(FolderSessionTest, AFolderThatCannotBeWrittenKeepsTheMarkersInTheStateFolder) {
  WriteText(Marker("p1.bmp"), MarkerText("R 1 1\r\n"));
  // Declared before the session, so it is destroyed after it: the folder stays unwritable for the
  // session's whole life and is writable again before the fixture removes it.
  test::UnwritableFolder unwritable(folder.Path());
  if (!unwritable.Holds()) GTEST_SKIP() << "no way to make a folder unwritable here";
  Document doc;
  auto session = Open(doc);
  EXPECT_TRUE(session->InStateFolder());
  EXPECT_FALSE(session->ReadOnly());
  EXPECT_EQ(session->Notice(),
            "The folder cannot be written: its markers are kept in " + session->Places().StateFolder());
  session->GoTo(0);
  EXPECT_EQ(doc.Markers().Count(), 1);  // the folder's own file is read
  doc.AddMarker(MarkerClass::G, 2, 2);
  session->End();
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(reports.empty());
  }
  const std::string kept = session->Places().StateFolder() + "/p1.bmp.markers.txt";
  // The first write to the state folder takes along the marker read from the folder's own file, so
  // the copy is complete by itself.
  EXPECT_EQ(ReadText(kept), MarkerText("R 1 1\r\nG 2 2\r\n"));
  EXPECT_EQ(ReadText(Marker("p1.bmp")), MarkerText("R 1 1\r\n"));  // the user's file is never touched
  EXPECT_TRUE(std::filesystem::exists(session->Places().StateFolder() + "/.punctara-folder"));
  // The batch tool's sheets read the same places.
  const FolderSheets sheets(folder.Path(), state.Path());
  std::string csv;
  WriteCountsCsv(sheets.Source(), [&](const char* d, std::size_t n) {
    csv.append(d, n);
    return 0;
  });
  // The columns are R, G, B, K, total and visited. The folder's own file would give 1,0,0,0,1, so
  // the G and the total of 2 show that the state folder's copy wins.
  EXPECT_NE(csv.find("p1.bmp,1,1,0,0,2,yes\r\n"), std::string::npos);
}

TEST_F(FolderSessionTest, CountsAreReadInTheBackgroundAndTakenOverInOneStep) {
  WriteText(Marker("p3.bmp"), MarkerText("R 1 1\r\nR 2 2\r\nK 3 3\r\n"));
  WriteText(Marker("p10.bmp"), MarkerText("R 1 1\r\nbad\r\nG 1 x\r\n"));
  Document doc;
  auto session = Open(doc);
  session->GoTo(0);
  doc.AddMarker(MarkerClass::B, 1, 1);
  std::mutex handed;
  std::shared_ptr<const FolderCountsResult> result;
  session->ReadCountsAhead([&](std::shared_ptr<const FolderCountsResult> r) {
    std::lock_guard lock(handed);
    result = std::move(r);
  });
  // Wait before taking the lock: the callback needs the same mutex, so the other order could block
  // it and this wait would never end.
  work.WaitIdle();
  std::lock_guard lock(handed);
  ASSERT_NE(result, nullptr);
  EXPECT_FALSE(session->Rows()[2].Known);  // nothing changes before the hand-over
  ASSERT_TRUE(session->TakeCounts(*result));
  EXPECT_EQ(session->Row(2).Counts.Counts, (std::array<std::uint32_t, 4>{2, 0, 0, 1}));
  EXPECT_TRUE(session->Row(3).Counts.Failed);
  EXPECT_FALSE(session->Row(3).Counts.Failure.empty());
  EXPECT_EQ(session->Row(0).Counts.Counts[2], 1u);  // the live table's, not the file's
  // R 2 and K 1 come from p3 and B 1 from the live table. The failed p10 adds nothing, not even
  // its readable first R, otherwise R would be 3.
  EXPECT_EQ(session->Totals(), (std::array<std::uint64_t, 4>{2, 0, 1, 1}));
  // A read superseded by a newer one is dropped.
  session->ReadCountsAhead({});
  EXPECT_FALSE(session->TakeCounts(*result));
  work.WaitIdle();
}

TEST_F(FolderSessionTest, ARescanFollowsTheFolderAndADeletedPictureKeepsItsMarkerFile) {
  Document doc;
  auto session = Open(doc);
  session->GoTo(1);
  doc.AddMarker(MarkerClass::R, 1, 1);
  // Leaving p2 writes its marker and makes p1 the picture shown, which the deletions below depend
  // on.
  session->GoTo(0);
  session->End();  // p2's markers are on disk
  std::filesystem::remove(folder / "p2.png");
  std::filesystem::remove(folder / "p1.bmp");  // the picture shown
  test::MakePicture(folder / "p4.bmp");
  const RescanResult found = session->Rescan();
  EXPECT_EQ(found.Appeared, (std::vector<std::string>{"p4.bmp"}));
  // p1 is deleted too but not reported: the picture shown keeps its row. A second rescan then
  // finds no change, although p1 is still missing on disk.
  EXPECT_EQ(found.Gone, (std::vector<std::string>{"p2.png"}));
  std::vector<std::string> names;
  for (const PictureRow& row : session->Rows()) names.push_back(row.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"p1.bmp", "p3.bmp", "p4.bmp", "p10.bmp"}));
  EXPECT_EQ(session->Current(), 0u);
  EXPECT_TRUE(std::filesystem::exists(Marker("p2.png")));
  EXPECT_FALSE(session->Rescan().Changed());
}

TEST_F(FolderSessionTest, ExportCountsIsTheBatchToolsSheetByteForByte) {
  Document doc;
  auto session = Open(doc);
  ClassNames names;
  // A comma and quotes force CSV quoting: the field is put in quotes and each quote within it is
  // doubled, in the header and in the points alike.
  names.Set(MarkerClass::B, "cell, \"blue\"");
  session->SetNames(names);
  session->GoTo(0);
  doc.AddMarker(MarkerClass::R, 1, 1);
  session->GoTo(3);
  doc.AddMarker(MarkerClass::B, 4, 5);
  doc.AddMarker(MarkerClass::K, 6, 7);
  // p1 is already on disk, but p10's two markers are only in the live table, so the export has to
  // join both sources.
  session->ExportCounts(state / "counts.csv");  // with the live table, before any End
  session->ExportPoints(state / "points.csv");
  session->End();
  EXPECT_EQ(ReadText(state / "counts.csv"),
            "image,R,G,\"cell, \"\"blue\"\"\",K,total,visited\r\n"
            "p1.bmp,1,0,0,0,1,yes\r\n"
            "p2.png,0,0,0,0,0,no\r\n"
            "p3.bmp,0,0,0,0,0,no\r\n"
            "p10.bmp,0,0,1,1,2,yes\r\n");
  EXPECT_EQ(ReadText(state / "points.csv"),
            "image,class,x,y\r\n"
            "p1.bmp,R,1,1\r\n"
            "p10.bmp,\"cell, \"\"blue\"\"\",4,5\r\n"
            "p10.bmp,K,6,7\r\n");
  // After End everything is on disk, class names included, so sheets built from the files alone
  // must equal those exported from the running session.
  const FolderSheets sheets(folder.Path(), state.Path());
  std::string counts, points;
  WriteCountsCsv(sheets.Source(), [&](const char* d, std::size_t n) {
    counts.append(d, n);
    return 0;
  });
  WritePointsCsv(sheets.Source(), [&](const char* d, std::size_t n) {
    points.append(d, n);
    return 0;
  });
  EXPECT_EQ(counts, ReadText(state / "counts.csv"));
  EXPECT_EQ(points, ReadText(state / "points.csv"));
}

}  // namespace
}  // namespace punctara
