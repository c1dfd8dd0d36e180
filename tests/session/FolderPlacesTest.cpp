// Where a session's files go: beside the pictures, or in the state folder
// when the folder cannot be written; which copy is read when both exist.
#include "session/FolderPlaces.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "session/SessionFixtures.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::ScratchFolder;
using test::WriteText;

TEST(FolderPlaces, StateRootFollowsXdgStateHomeElseTheHomeFolder) {
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const std::string state = savedState ? savedState : "";
  ::setenv("XDG_STATE_HOME", "/var/x", 1);
  EXPECT_EQ(StateRoot(), "/var/x/punctara");
  ::setenv("XDG_STATE_HOME", "relative/not/taken", 1);
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(StateRoot(), "/home/u/.local/state/punctara");
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(StateRoot(), "/home/u/.local/state/punctara");
  if (savedState) ::setenv("XDG_STATE_HOME", state.c_str(), 1);
}

TEST(FolderPlaces, KeysAreReadableAndNeverShared) {
  EXPECT_EQ(FolderKey("/data/plates 2024").substr(0, 18), "_data_plates_2024-");
  // Paths that sanitize alike still get keys of their own.
  EXPECT_NE(FolderKey("/data/a b"), FolderKey("/data/a_b"));
  EXPECT_NE(FolderKey("/data/a/b"), FolderKey("/data/a_b"));
  // Two long paths equal in their first 80 characters.
  const std::string stem = "/" + std::string(100, 'p');
  EXPECT_NE(FolderKey(stem + "/one"), FolderKey(stem + "/two"));
  EXPECT_LE(FolderKey(stem + "/one").size(), 80u + 17u);
  EXPECT_EQ(FolderKey("/x"), FolderKey("/x"));
}

TEST(FolderPlaces, AWritableFolderKeepsItsFilesBesideThePictures) {
  ScratchFolder folder, state;
  const FolderPlaces places(folder.Path() + "/./", state.Path());
  EXPECT_EQ(places.Folder(), folder.Path());  // made absolute and plain
  EXPECT_FALSE(places.InStateFolder());
  EXPECT_EQ(places.MarkerFileToWrite("a.jpg"), folder / "a.jpg.markers.txt");
  EXPECT_EQ(places.StateFileToWrite(), folder / ".punctara-folder");
  EXPECT_EQ(places.LockFile(), folder / ".punctara-folder.lock");
  EXPECT_EQ(places.MarkerFileToRead("a.jpg"), std::nullopt);
  // A copy left in the state folder from a time the folder was read-only is
  // read while the folder has none, and never once it has its own.
  ASSERT_EQ(::system(("mkdir -p '" + places.StateFolder() + "'").c_str()), 0);
  WriteText(places.StateFolder() + "/a.jpg.markers.txt", test::kHeader);
  EXPECT_EQ(places.MarkerFileToRead("a.jpg"), places.StateFolder() + "/a.jpg.markers.txt");
  WriteText(folder / "a.jpg.markers.txt", test::kHeader);
  EXPECT_EQ(places.MarkerFileToRead("a.jpg"), folder / "a.jpg.markers.txt");
}

TEST(FolderPlaces, AFolderThatCannotBeWrittenKeepsItsFilesInTheStateFolder) {
  ScratchFolder folder, state;
  WriteText(folder / "a.jpg.markers.txt", test::kHeader);
  test::UnwritableFolder unwritable(folder.Path());
  if (!unwritable.Holds()) GTEST_SKIP() << "no way to make a folder unwritable here";
  const FolderPlaces places(folder.Path(), state.Path());
  EXPECT_TRUE(places.InStateFolder());
  EXPECT_EQ(places.StateFolder(), state.Path() + "/folders/" + FolderKey(folder.Path()));
  EXPECT_EQ(places.MarkerFileToWrite("a.jpg"), places.StateFolder() + "/a.jpg.markers.txt");
  // The folder's own file is read until the state folder holds a newer one.
  EXPECT_EQ(places.MarkerFileToRead("a.jpg"), folder / "a.jpg.markers.txt");
  ASSERT_EQ(places.PrepareWriteFolder(), 0);
  WriteText(places.MarkerFileToWrite("a.jpg"), test::kHeader);
  EXPECT_EQ(places.MarkerFileToRead("a.jpg"), places.MarkerFileToWrite("a.jpg"));
  EXPECT_EQ(places.LockFile(), places.StateFolder() + "/.punctara-folder.lock");
}

TEST(FolderPlaces, SessionFilesAreReadNeitherThroughLinksNorFromFifos) {
  ScratchFolder folder;
  WriteText(folder / "real", "x");
  ASSERT_EQ(::symlink((folder / "real").c_str(), (folder / "link").c_str()), 0);
  ::mkfifo((folder / "fifo").c_str(), 0600);
  EXPECT_EQ(OpenSessionFileToRead(folder / "link"), -1);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(OpenSessionFileToRead(folder / "fifo"), -1);  // returns at once, no writer needed
  EXPECT_EQ(errno, EINVAL);
  const int fd = OpenSessionFileToRead(folder / "real");
  EXPECT_GE(fd, 0);
  ::close(fd);
}

}  // namespace
}  // namespace punctara
