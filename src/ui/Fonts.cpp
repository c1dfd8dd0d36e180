// Builds the stand-in fonts by pixel size, so the layout does not scale with
// the screen's resolution.
#include "Fonts.h"

namespace punctara {

namespace {
constexpr int kSystemPixelSize = 13;

QFont DejaVuSans(int pixelSize, bool bold, int stretch) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStretch(stretch);
  return font;
}
}  // namespace

QFont SystemFont() { return DejaVuSans(kSystemPixelSize, true, QFont::Unstretched); }

QFont SansSerifFont(int pixelSize) { return DejaVuSans(pixelSize, false, QFont::SemiCondensed); }

}  // namespace punctara
