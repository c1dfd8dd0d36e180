// The sheets from a folder's files alone: what a marker file that is missing,
// broken or beyond the table's limit counts, and the class names' header.
#include "session/FolderCsv.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "session/SessionFixtures.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

std::string Sheet(const FolderSheets& sheets, void (*write)(const FolderSheetSource&, const CsvOutput&)) {
  std::string text;
  write(sheets.Source(), [&](const char* data, std::size_t size) {
    text.append(data, size);
    return 0;
  });
  return text;
}

TEST(FolderCsv, CountsWhatTheTableWouldHoldOnceEachFileIsLoaded) {
  test::ScratchFolder folder, state;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) test::WriteText(folder / name, "");
  std::string full = test::kHeader;
  for (int i = 0; i < MarkerTable::kCapacity + 5; ++i) full += i < 5 ? "G 1 2\r\n" : "r 3 4\r\n";
  test::WriteText(folder / "a.bmp.markers.txt", full);
  test::WriteText(folder / "b.bmp.markers.txt", std::string(test::kHeader) + "K 1 1\r\nB 2 x\r\n");  // broken
  test::WriteText(folder / "d.bmp.markers.txt", std::string(test::kHeader) + "b -3 9\r\n");
  test::WriteText(folder / ".punctara-folder", "name.G=live, \"green\"\nvisited=d.bmp\n");
  const FolderSheets sheets(folder.Path(), state.Path());
  EXPECT_EQ(Sheet(sheets, WriteCountsCsv),
            "image,R,\"live, \"\"green\"\"\",B,K,total,visited\r\n"
            "a.bmp,65530,5,0,0,65535,no\r\n"  // the first 65535 lines, as an import places
            "b.bmp,0,0,0,0,0,no\r\n"          // a file that fails leaves its table empty
            "c.bmp,0,0,0,0,0,no\r\n"
            "d.bmp,0,0,1,0,1,yes\r\n");
  const std::string points = Sheet(sheets, WritePointsCsv);
  EXPECT_TRUE(points.starts_with("image,class,x,y\r\na.bmp,\"live, \"\"green\"\"\",1,2\r\n"));
  EXPECT_TRUE(points.ends_with("\r\na.bmp,R,3,4\r\nd.bmp,B,-3,9\r\n"));
  EXPECT_EQ(std::count(points.begin(), points.end(), '\n'), 1 + MarkerTable::kCapacity + 1);
  EXPECT_EQ(points.find("b.bmp"), std::string::npos);
}

}  // namespace
}  // namespace punctara
