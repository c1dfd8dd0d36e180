// Derives the application title from the executable's file name.
#include "ApplicationTitle.h"

namespace punctara {

namespace {
constexpr qsizetype kMaxTitleLength = 255;
}

QString ApplicationTitle(const QString& executablePath) {
  QString name = executablePath.mid(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  // The first character stays as it is; a character outside the basic plane
  // is two code units and must not be split.
  const qsizetype firstLength = (name.size() > 1 && name.at(0).isHighSurrogate()) ? 2 : 1;
  QString title = name.left(firstLength) + name.mid(firstLength).toLower();
  if (title.size() > kMaxTitleLength) {
    qsizetype cut = kMaxTitleLength;
    if (title.at(cut - 1).isHighSurrogate()) --cut;
    title.truncate(cut);
  }
  return title;
}

}  // namespace punctara
