// The extension tests and dialog filters behind FileKinds.h, all read from
// the format table and the one extension key.
#include "FileKinds.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <string>

#include "image/ExtensionKey.h"
#include "image/ImageFormat.h"

namespace punctara {

namespace {

// Tells pictures, markers, masks and folders apart and builds the dialogs' filter strings. The
// extension tests convert the name with Native first, while the folder test asks the file system.
// Filters are put together from Patterns through Entries to Entry, and a format's Readable,
// Writable and Mask flags decide which of them list it. IsImageFileName and OpenPictureFilter both
// go by Readable, so they change together.
std::string Native(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// One entry: the description naming its patterns, then the patterns.
QString Entry(const QString& description, const QStringList& patterns) {
  // "Data" with *.a and *.b gives "Data (*.a;*.b)|*.a;*.b". Each entry is exactly two '|' parts,
  // so entries can be joined with '|' and still split into pairs; a label must not contain '|'
  // itself.
  const QString joined = patterns.join(QLatin1Char(';'));
  return description + QStringLiteral(" (") + joined + QStringLiteral(")|") + joined;
}

QStringList Patterns(const ImageFormatEntry& format) {
  QStringList patterns;
  for (std::string_view extension : format.Extensions) patterns << QLatin1Char('*') + Text(extension);
  return patterns;
}

// The format's entries under the description the dialog gives it.
QStringList Entries(const ImageFormatEntry& format, std::string_view label) {
  const QStringList patterns = Patterns(format);
  // A format with two extensions takes one filter position here, but two under the same label when
  // EntryPerExtension is set.
  if (!format.EntryPerExtension) return {Entry(Text(label), patterns)};
  QStringList entries;
  for (const QString& pattern : patterns) entries << Entry(Text(label), {pattern});
  return entries;
}

const QString kAllFiles = QStringLiteral("All files (*.*)|*.*");

}  // namespace

// Null means the extension is not in the table; a listed format that cannot be read is turned down
// too.
bool IsImageFileName(const QString& name) {
  const ImageFormatEntry* format = ListedFormatOf(Native(name));
  return format && format->Readable;
}

bool IsMarkerFileName(const QString& name) { return ExtensionKey(Native(name)) == ".TXT"; }

bool IsMaskFileName(const QString& name) { return IsMaskName(Native(name)); }

bool IsSessionFolder(const QString& name) { return QFileInfo(name).isDir(); }

QString OpenPictureFilter() {
  // One pass fills both lists, so the combined entry covers the same formats as the single ones.
  QStringList all, entries;
  for (const ImageFormatEntry& format : ImageFormats()) {
    if (!format.Readable) continue;
    all << Patterns(format);
    entries << Entries(format, format.OpenLabel);
  }
  return QStringList{kAllFiles, Entry(QStringLiteral("All supported formats"), all)}.join(QLatin1Char('|')) +
         QLatin1Char('|') + entries.join(QLatin1Char('|'));
}

QString SavePictureFilter() {
  // The default format goes in ahead of the loop, which skips it so that it is not listed twice.
  QStringList entries = Entries(EntryOf(kSaveDefaultFormat), EntryOf(kSaveDefaultFormat).SaveLabel);
  for (const ImageFormatEntry& format : ImageFormats()) {
    if (format.Writable && format.Format != kSaveDefaultFormat) entries << Entries(format, format.SaveLabel);
  }
  return entries.join(QLatin1Char('|'));
}

// Extensions start with their dot, which substr(1) removes; the default format needs at least one
// extension.
QString SavePictureDefaultExt() { return Text(EntryOf(kSaveDefaultFormat).Extensions.front().substr(1)); }

QString MaskFilter() {
  QStringList entries{kAllFiles};
  for (const ImageFormatEntry& format : ImageFormats()) {
    if (format.Mask) entries << Entries(format, format.OpenLabel);
  }
  return entries.join(QLatin1Char('|'));
}

// Without an all-files entry, position 1 is already a mask format, whereas in MaskFilter it is all
// files.
QString MarkerBitmapFilter() {
  QStringList entries;
  for (const ImageFormatEntry& format : ImageFormats()) {
    if (format.Mask) entries << Entries(format, format.SaveLabel);
  }
  return entries.join(QLatin1Char('|'));
}

}  // namespace punctara
