// Builds the stand-in fonts by pixel size, so the layout does not scale with
// the screen's resolution. Stretches below the condensed face's own are drawn
// by scaling that face.
#include "Fonts.h"

namespace punctara {

namespace {
constexpr int kSystemPixelSize = 13;
constexpr int kLabelStretch = 84;
constexpr int kCounterPixelSize = 11;
constexpr int kCounterStretch = 75;
constexpr int kStatusBarPixelSize = 11;

QFont DejaVuSans(int pixelSize, bool bold, int stretch) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStretch(stretch);
  return font;
}
}  // namespace

QFont SystemFont() { return DejaVuSans(kSystemPixelSize, true, QFont::Unstretched); }

QFont SansSerifFont(int pixelSize) { return DejaVuSans(pixelSize, false, kLabelStretch); }

QFont CounterFont() { return DejaVuSans(kCounterPixelSize, false, kCounterStretch); }

QFont StatusBarFont() { return DejaVuSans(kStatusBarPixelSize, false, QFont::Unstretched); }

}  // namespace punctara
