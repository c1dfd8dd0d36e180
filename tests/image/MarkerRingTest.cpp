// The contrast style's rings are painted only where their markers leave
// them showing. The picture must be the one that whole rings drawn under
// every marker give, on each of the rasteriser's ways: straight in table
// order, top-down over a pile-up, sprites and sizes too large for them, and
// the reduced view's single pass over markers and rings together.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/Bitmap.h"
#include "image/MarkerLook.h"
#include "image/MarkerRaster.h"
#include "image/PixelRows.h"
#include "image/Zoom.h"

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

// A reduced view draws each marker and its ring in one pass, a ring pixel
// only where no marker, earlier or later, paints. Every screen pixel must
// still show the saved picture's pixel it samples, for every size, for each
// place a marker's square can meet the sampling grid, for rings over earlier
// and under later markers, and for markers cut by the view's edges.
TEST(MarkerRing, ReducedViewsSampleTheRingedPicture) {
  struct Layout {
    const char* name;
    std::vector<Marker> markers;
  };
  // A row and a column of each size at every offset from the grid of the
  // largest reduction, in overlapping pairs, and a random scatter whose
  // sizes and classes need more sprites than are kept at once.
  std::vector<Marker> phases;
  for (const std::int32_t size : {2, 3, 4, 5, 6, 7, 9, 20, 21})
    for (std::int32_t offset = 0; offset < 8; ++offset) {
      const std::int32_t x = 40 + offset * 37 + size % 5, y = 30 + size * 13 + offset;
      const Colour colour = kClassColours[static_cast<std::size_t>((offset + size) % 4)];
      phases.push_back({x, y, size, size, colour});
      phases.push_back({x + size / 2, y + size / 3, size, size, kClassColours[static_cast<std::size_t>(offset % 4)]});
    }
  const Layout layouts[] = {
      {"sizes at every phase", phases},
      {"scattered sizes", Scattered(150, 420, 2, 30, 4)},
      {"size 20 crowded", Scattered(250, 420, 20, 20, 5)},
  };
  const auto fillOf = [](Colour c) { return EncodeColour(c, 4, 0xFF); };
  const PixelValue black = EncodeColour(0x000000, 4, 0xFF);
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    Bitmap saved = Bitmap::Filled(460, 460, 32, kGrey);
    MarkerRaster burner;
    burner.DrawAll({saved.MutableRow(0), static_cast<std::ptrdiff_t>(saved.Stride()), saved.Width(), saved.Height(), 4},
                   layout.markers, 0, 0, fillOf, black, MarkerStyle::Contrast);
    MarkerRaster raster;
    for (const std::int64_t step : {2, 3, 4, 5, 6, 7, 8})
      for (const std::int64_t scroll : {0, 3, 11}) {
        const Zoom zoom(1, step);
        // The view stays inside the saved picture, and cuts markers at its edges.
        const auto extent = static_cast<std::int32_t>((430 - 11 * step) / step);
        const ZoomAxis columns(zoom, scroll, extent), rows(zoom, scroll + 1, extent - 3);
        std::vector<std::uint32_t> frame(static_cast<std::size_t>(extent) * (extent - 3), ScreenPixelOf(kGrey));
        raster.DrawAllZoomed({reinterpret_cast<std::uint8_t*>(frame.data()), extent * 4, extent, extent - 3, 4},
                             layout.markers, columns, rows, fillOf, black, MarkerStyle::Contrast);
        int mismatches = 0, rings = 0;
        for (std::int32_t y = 0; y < extent - 3; ++y)
          for (std::int32_t x = 0; x < extent; ++x) {
            const Colour expected = saved.PixelColour(columns.ImageAt(x), rows.ImageAt(y));
            mismatches += frame[static_cast<std::size_t>(y) * extent + x] != ScreenPixelOf(expected);
            rings += expected == kContrastRingColour;
          }
        EXPECT_EQ(mismatches, 0) << "1/" << step << " scroll " << scroll;
        EXPECT_GT(rings, 0) << "1/" << step << " scroll " << scroll;
      }
  }
}

}  // namespace
}  // namespace punctara
