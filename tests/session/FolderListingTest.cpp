// Which files of a folder a session counts, in which order, and their marker files.
#include "session/FolderListing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/Error.h"
#include "support/TestFiles.h"

namespace punctara {
namespace {

using test::ScratchFolder;
using test::WriteText;

TEST(FolderListing, TakesReadableExtensionsOnlyAndListsThemInNaturalOrder) {
  ScratchFolder folder;
  for (const char* name : {"img10.JPG", "img2.jpeg", "img1.png", "scan.TIFF", "b.tif", "c.bmp", "notes.txt",
                           "img2.jpeg.markers.txt", "noextension", "archive.jpg.gz", ".punctara-folder", "x.gif"})
    WriteText(folder / name, "x");
  std::filesystem::create_directory(folder / "sub.jpg");  // a folder with a picture's name
  WriteText(folder / "sub.jpg/inner.jpg", "x");           // not entered
  ::mkfifo((folder / "pipe.png").c_str(), 0600);
  ASSERT_EQ(::symlink((folder / "c.bmp").c_str(), (folder / "link.bmp").c_str()), 0);         // a link to a file counts
  ASSERT_EQ(::symlink((folder / "gone.bmp").c_str(), (folder / "dangling.bmp").c_str()), 0);  // a broken one does not
  EXPECT_EQ(ListFolderPictures(folder.Path()), (std::vector<std::string>{"b.tif", "c.bmp", "img1.png", "img2.jpeg",
                                                                         "img10.JPG", "link.bmp", "scan.TIFF"}));
}

TEST(FolderListing, AFolderWithoutPicturesOrThatCannotBeReadSaysSo) {
  ScratchFolder folder;
  WriteText(folder / "readme.txt", "x");
  EXPECT_EQ(test::MessageOf([&] { ListFolderPictures(folder.Path()); }),
            "The folder " + folder.Path() + " holds no pictures: no JPEG, BMP, PNG or TIFF file is in it");
  EXPECT_TRUE(ListFolderPictures(folder.Path(), false).empty());
  EXPECT_EQ(test::MessageOf([&] { ListFolderPictures(folder / "missing"); }),
            "The folder " + folder.Path() + "/missing cannot be read: No such file or directory");
}

TEST(FolderListing, EveryPictureHasAMarkerFileOfItsOwn) {
  EXPECT_EQ(MarkerFileNameOf("a.jpg"), "a.jpg.markers.txt");
  EXPECT_NE(MarkerFileNameOf("a.jpg"), MarkerFileNameOf("a.png"));
  EXPECT_FALSE(IsSessionPictureName(MarkerFileNameOf("a.jpg")));
  EXPECT_FALSE(IsSessionPictureName(".jpg"));  // a hidden file, no picture name
}

}  // namespace
}  // namespace punctara
