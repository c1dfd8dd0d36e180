// Tests of the application title derived from the executable's name.
#include "ApplicationTitle.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

TEST(ApplicationTitle, KeepsFirstCharacterCutsAtFirstDotAndLowersTheRest) {
  struct Case {
    const char* path;
    const char* title;
  };
  const Case cases[] = {
      {"PUNCTARA.EXE", "Punctara"},
      {"MARKS.OLD.EXE", "Marks"},
      {"/usr/local/bin/PUNCTARA.EXE", "Punctara"},
      {"/opt/app.d/MyProg", "Myprog"},  // a dot in a folder name does not cut
      {"/usr/bin/punctara", "punctara"},
      {"/tmp/.hidden", ""},
      {"/tmp/dir/", ""},
      {"x", "x"},
      {"ÄRGER.EXE", "Ärger"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(c.path)), QString::fromUtf8(c.title)) << c.path;
}

TEST(ApplicationTitle, HoldsAtMost255Characters) {
  const QString title =
      ApplicationTitle(QStringLiteral("/bin/A") + QString(300, QLatin1Char('B')) + QStringLiteral(".EXE"));
  EXPECT_EQ(title.size(), 255);
  EXPECT_EQ(title, QStringLiteral("A") + QString(254, QLatin1Char('b')));
}

}  // namespace
}  // namespace punctara
