// The session's state file: its text, unknown keys kept, kill-safe writes.
#include "session/FolderState.h"

#include <gtest/gtest.h>

#include "common/Error.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::ScratchFolder;

TEST(FolderState, WritesItsFieldsAsKeyValueLinesAndReadsThemBack) {
  FolderState state;
  state.Last = "img 10.jpg";
  // The set orders names bytewise, not naturally: the space in "img 10.jpg" sorts before the 2 in
  // "img2.jpg", which fixes the order of the visited lines below.
  state.Visited = {"img2.jpg", "img 10.jpg"};
  ASSERT_TRUE(state.Names.Set(MarkerClass::G, "GFP+"));
  ASSERT_TRUE(state.Names.Set(MarkerClass::K, "dead, stained=1"));
  ASSERT_TRUE(state.SetSetting("display.zoom", "200"));
  EXPECT_EQ(FolderStateText(state),
            "punctara-folder 1\n"
            "last=img 10.jpg\n"
            "name.G=GFP+\n"
            "name.K=dead, stained=1\n"
            "display.zoom=200\n"
            "visited=img 10.jpg\n"
            "visited=img2.jpg\n");
  EXPECT_EQ(ParseFolderState(FolderStateText(state)), state);
}

TEST(FolderState, KeepsKeysItDoesNotKnowAndSkipsWhatIsNoKeyValueLine) {
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
  // and "bad" consists of such digits.
  const FolderState state = ParseFolderState(
      "punctara-folder 1\r\nlast=a.png\r\nfuture.key=x=y\r\nno equals sign\r\n=nokey\r\nname.R=\x01"
      "bad\r\n"
      "visited=a.png\r\nother=2");
  EXPECT_EQ(state.Last, "a.png");
  // Only the first equals sign separates key from value, so later ones belong to the value.
  EXPECT_EQ(state.Setting("future.key"), "x=y");
  EXPECT_EQ(state.Setting("other"), "2");
  EXPECT_EQ(state.Names.Given(MarkerClass::R), "");  // a control character is no name
  EXPECT_EQ(state.Visited, (std::set<std::string>{"a.png"}));
  // Unknown keys are written between the known fields and the visited lines. CRLF input comes back
  // with LF, and the lines that were skipped are gone.
  EXPECT_EQ(FolderStateText(state), "punctara-folder 1\nlast=a.png\nfuture.key=x=y\nother=2\nvisited=a.png\n");
}

TEST(FolderState, SettingsRefuseTheOwnKeysAndWhatWouldBreakALine) {
  FolderState state;
  EXPECT_FALSE(state.SetSetting("last", "x"));
  EXPECT_FALSE(state.SetSetting("name.R", "x"));
  EXPECT_FALSE(state.SetSetting("a=b", "x"));
  EXPECT_FALSE(state.SetSetting("a", "two\nlines"));
  EXPECT_TRUE(state.SetSetting("a", "1"));
  EXPECT_TRUE(state.SetSetting("a", "2"));
  // Setting a key again replaces its value, so no second line for it can arise.
  EXPECT_EQ(state.Other.size(), 1u);
  EXPECT_TRUE(state.SetSetting("a", ""));  // an empty value removes the key
  EXPECT_TRUE(state.Other.empty());
}

TEST(FolderState, TheFileIsReplacedWholeAndAMissingOneIsAnEmptyState) {
  ScratchFolder folder;
  const std::string path = folder / ".punctara-folder";
  EXPECT_EQ(ReadFolderState(path), FolderState{});
  FolderState state;
  state.Last = "b.jpg";
  WriteFolderState(path, state);
  EXPECT_EQ(ReadFolderState(path), state);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{".punctara-folder"}));  // no temporary left
  // A link planted in its place is not followed.
  test::WriteText(folder / "elsewhere", "last=evil\n");
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::symlink((folder / "elsewhere").c_str(), path.c_str()), 0);
  // A link is an error, not an empty state like a missing file: the caller can tell the two apart.
  EXPECT_THROW(ReadFolderState(path), IoError);
}

}  // namespace
}  // namespace punctara
