// The format table and the codec a name picks: its own for .bmp, .png, .tif
// and .tiff in any case, JPEG for everything else.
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

TEST(ImageFormatTest, EveryListedExtensionPicksItsEntryAndOnlyBmpIsAMask) {
  for (const ImageFormatEntry& entry : ImageFormats()) {
    EXPECT_EQ(&EntryOf(entry.Format), &entry);
    for (std::string_view extension : entry.Extensions) {
      std::string upper(extension);
      for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      for (const std::string& name : {"dir/pic" + std::string(extension), "C:PIC" + upper}) {
        EXPECT_EQ(ListedFormatOf(name), &entry) << name;
        EXPECT_EQ(IsMaskName(name), entry.Format == ImageFormat::Bmp) << name;
      }
    }
  }
  EXPECT_EQ(ListedFormatOf("x.gif"), nullptr);
  EXPECT_EQ(ListedFormatOf("x"), nullptr);
  EXPECT_FALSE(IsMaskName("mask"));
}

// These reach people and the desktop: the help text and the desktop entry.
TEST(ImageFormatTest, NamesAndMimeTypesForTextsOutside) {
  EXPECT_EQ(FormatNamesForPeople(), "JPEG, BMP, PNG or TIFF");
  EXPECT_EQ(ReadableMimeTypes(), "image/jpeg;image/bmp;image/png;image/tiff;");
}

}  // namespace
}  // namespace punctara
