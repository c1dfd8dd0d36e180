// The built-in copy holds the PNG renderings of packaging/icons/punctara.svg,
// since Qt needs an extra module to draw SVG, and the SVG itself for when that
// module is there.
#include "ProgramIcon.h"

#include <QImageReader>

// The resources live in a static library: naming them here keeps the linker
// from dropping them.
static void LinkIconResources() { Q_INIT_RESOURCE(ProgramIcon); }

namespace punctara {

QIcon BundledProgramIcon() {
  LinkIconResources();
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/punctara-%1.png").arg(size), QSize(size, size));
  if (QImageReader::supportedImageFormats().contains("svg")) icon.addFile(QStringLiteral(":/icons/punctara.svg"));
  return icon;
}

QIcon ProgramIcon() { return QIcon::fromTheme(QStringLiteral("punctara"), BundledProgramIcon()); }

}  // namespace punctara
