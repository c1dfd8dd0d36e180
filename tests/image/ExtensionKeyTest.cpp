// Tests of the extension key that chooses between BMP and JPEG.
#include "image/ExtensionKey.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

TEST(ExtensionKeyTest, KeyIsLastDotOfTheLastNameUpperCased) {
  const struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"photo.JPG", ".JPG"},
      {"photo.jpeg", ".JPEG"},
      {"scan.Bmp", ".BMP"},
      {"/home/u/image.png", ".PNG"},
      {"archive.tar.gz", ".GZ"},
      {"noextension", ""},
      {"/dir.d/noextension", ""},
      {"C:\\dir.d\\file", ""},
      {"C:file.bmp", ".BMP"},
      {"a.b:c", ""},
      {"trailing.", "."},
      {".hidden", ".HIDDEN"},
      {"", ""},
      {"x.b\xc3\xa9p", ".B\xc3\xa9P"},  // only a-z change case
      {"x.a_z{", ".A_Z{"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtensionKey(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace punctara
