// The extension tests behind FileKinds.h, all on the one extension key.
#include "FileKinds.h"

#include <QFile>
#include <string>

#include "image/ExtensionKey.h"

namespace punctara {

namespace {
std::string Key(const QString& name) { return ExtensionKey(QFile::encodeName(name).toStdString()); }
}  // namespace

bool IsImageFileName(const QString& name) {
  const std::string key = Key(name);
  return key == ".JPG" || key == ".JPEG" || key == ".BMP";
}

bool IsMarkerFileName(const QString& name) { return Key(name) == ".TXT"; }

bool IsMaskFileName(const QString& name) { return Key(name) == ".BMP"; }

}  // namespace punctara
