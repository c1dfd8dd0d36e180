// The dialogs' filters and the name tests, held against the format table:
// every format the table lets the program read or write is offered where it
// belongs, and the entries users already know keep their texts and places.
#include "FileKinds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "FileDialog.h"
#include "image/ImageFormat.h"

namespace punctara {
namespace {

QStringList NamesOf(const ImageFormatEntry& format) {
  QStringList names;
  for (std::string_view extension : format.Extensions) {
    const QString suffix = QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size()));
    names << QStringLiteral("photo") + suffix << QStringLiteral("PHOTO") + suffix.toUpper();
  }
  return names;
}

// Whether the dialog's entry at `position` (1-based) shows a file of this
// name. The dialog filters by the patterns in the entry's last parentheses.
bool Shows(const QString& filter, int position, const QString& name) {
  const QString entry = QtNameFilters(filter).value(position - 1);
  const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
  if (open < 0 || !entry.endsWith(QLatin1Char(')'))) return false;
  return QDir::match(entry.mid(open + 1).chopped(1), name);
}

bool AnyEntryButAllFilesShows(const QString& filter, const QString& name) {
  const qsizetype entries = QtNameFilters(filter).size();
  for (int position = 1; position <= entries; ++position) {
    if (!QtNameFilters(filter)[position - 1].startsWith(QLatin1String("All files")) && Shows(filter, position, name))
      return true;
  }
  return false;
}

TEST(FileKindsTest, EveryFormatIsOfferedWhereTheTableSaysItBelongs) {
  for (const ImageFormatEntry& format : ImageFormats()) {
    for (const QString& name : NamesOf(format)) {
      SCOPED_TRACE(name.toStdString());
      EXPECT_EQ(IsImageFileName(name), format.Readable);
      // The Open dialog's default entry, "All supported formats".
      EXPECT_EQ(Shows(OpenPictureFilter(), 2, name), format.Readable);
      EXPECT_EQ(AnyEntryButAllFilesShows(SavePictureFilter(), name), format.Writable);
      EXPECT_EQ(IsMaskFileName(name), format.Mask);
      EXPECT_EQ(AnyEntryButAllFilesShows(MaskFilter(), name), format.Mask);
      EXPECT_EQ(AnyEntryButAllFilesShows(MarkerBitmapFilter(), name), format.Mask);
    }
  }
  for (const char* other : {"notes.txt", "photo.gif", "photo.jpe", "photo", "photo.png.pdf"}) {
    EXPECT_FALSE(IsImageFileName(QString::fromLatin1(other))) << other;
    EXPECT_FALSE(Shows(OpenPictureFilter(), 2, QString::fromLatin1(other))) << other;
  }
}

TEST(FileKindsTest, KnownEntriesKeepTheirTextsAndPlacesAndNewOnesFollow) {
  EXPECT_EQ(OpenPictureFilter(),
            QStringLiteral("All files (*.*)|*.*|"
                           "All supported formats (*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.tiff)|"
                           "*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.tiff|"
                           "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
                           "PNG Image File (*.png)|*.png|TIFF Image File (*.tif;*.tiff)|*.tif;*.tiff"));
  EXPECT_EQ(SavePictureFilter(),
            QStringLiteral("Windows Bitmap (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
                           "PNG Image File (*.png)|*.png|TIFF Image File (*.tif;*.tiff)|*.tif;*.tiff"));
  EXPECT_EQ(SavePictureDefaultExt(), QStringLiteral("bmp"));
  EXPECT_EQ(MaskFilter(), QStringLiteral("All files (*.*)|*.*|Bitmaps (*.bmp)|*.bmp"));
  EXPECT_EQ(MarkerBitmapFilter(), QStringLiteral("Windows Bitmap (*.bmp)|*.bmp"));
}

}  // namespace
}  // namespace punctara
