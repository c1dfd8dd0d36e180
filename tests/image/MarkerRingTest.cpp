// The contrast style's rings are painted only where their markers leave
// them showing. The picture must be the one that whole rings drawn under
// every marker give, on each of the rasteriser's ways: straight in table
// order, top-down over a pile-up, sprites and sizes too large for them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/Bitmap.h"
#include "image/MarkerLook.h"
#include "image/MarkerRaster.h"

namespace punctara {
namespace {

constexpr Colour kGrey = 0x808080;

std::vector<Marker> Scattered(int count, std::int32_t span, std::int32_t smallest, std::int32_t largest,
                              unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int32_t> at(-20, span), size(smallest, largest), cls(0, 3);
  std::vector<Marker> markers;
  for (int i = 0; i < count; ++i) {
    const std::int32_t s = size(random);
    markers.push_back({at(random), at(random), s, s, kClassColours[static_cast<std::size_t>(cls(random))]});
  }
  return markers;
}

TEST(MarkerRing, RingsLeftOpenUnderTheirMarkersGiveThePictureOfWholeRings) {
  struct Layout {
    const char* name;
    std::vector<Marker> markers;
  };
  const Layout layouts[] = {
      {"spread", Scattered(40, 180, 6, 30, 1)},
      {"piled up", Scattered(3000, 40, 6, 24, 2)},
      {"large", Scattered(6, 150, 250, 400, 3)},
  };
  const auto fillOf = [](Colour c) { return EncodeColour(c, 4, 0xFF); };
  const PixelValue black = EncodeColour(0x000000, 4, 0xFF);
  const PixelValue white = EncodeColour(kContrastRingColour, 4, 0xFF);
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    for (const int bits : {24, 32}) {
      const int bytes = bits / 8;
      Bitmap drawn = Bitmap::Filled(200, 190, bits, kGrey);
      Bitmap whole = Bitmap::Filled(200, 190, bits, kGrey);
      const RasterTarget drawnTarget{drawn.MutableRow(0), static_cast<std::ptrdiff_t>(drawn.Stride()), drawn.Width(),
                                     drawn.Height(), bytes};
      const RasterTarget wholeTarget{whole.MutableRow(0), static_cast<std::ptrdiff_t>(whole.Stride()), whole.Width(),
                                     whole.Height(), bytes};
      MarkerRaster raster;
      raster.DrawAll(drawnTarget, layout.markers, 0, 0, fillOf, black, MarkerStyle::Contrast);
      // Sizes of 6 and more draw the same circle in both styles.
      MarkerRaster reference;
      for (const Marker& m : layout.markers)
        reference.Draw(wholeTarget, m.Left - 1, m.Top - 1, m.Width + 2, white, white);
      for (const Marker& m : layout.markers)
        reference.Draw(wholeTarget, m.Left, m.Top, m.Width, fillOf(m.FillColour), black);
      int mismatches = 0, rings = 0;
      for (std::int32_t y = 0; y < drawn.Height(); ++y)
        for (std::int32_t x = 0; x < drawn.Width(); ++x) {
          mismatches += drawn.PixelColour(x, y) != whole.PixelColour(x, y);
          rings += whole.PixelColour(x, y) == kContrastRingColour;
        }
      EXPECT_EQ(mismatches, 0) << bits;
      EXPECT_GT(rings, 0);
    }
  }
}

}  // namespace
}  // namespace punctara
