// The codec a name picks: its own for .bmp, .png, .tif and .tiff in any case,
// JPEG for everything else.
#include "image/ImageFormat.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

TEST(ImageFormatTest, ExtensionInAnyCasePicksTheCodec) {
  const struct {
    const char* name;
    ImageFormat format;
  } cases[] = {
      {"a.bmp", ImageFormat::Bmp},       {"A.BmP", ImageFormat::Bmp},         {"scan.png", ImageFormat::Png},
      {"SCAN.PNG", ImageFormat::Png},    {"x.tif", ImageFormat::Tiff},        {"x.TIFF", ImageFormat::Tiff},
      {"x.Tiff", ImageFormat::Tiff},     {"x.jpg", ImageFormat::Jpeg},        {"x.gif", ImageFormat::Jpeg},
      {"x.tiff.jpg", ImageFormat::Jpeg}, {"x.png.", ImageFormat::Jpeg},       {"png", ImageFormat::Jpeg},
      {"x.tifff", ImageFormat::Jpeg},    {"dir.png/file", ImageFormat::Jpeg}, {"c:pic.png", ImageFormat::Png},
      {"", ImageFormat::Jpeg},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageFormatOf(c.name), c.format) << c.name;
}

}  // namespace
}  // namespace punctara
