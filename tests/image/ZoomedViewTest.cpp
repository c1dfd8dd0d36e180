// Tests of the zoomed view: the markers' circles mapped to the screen sample
// exactly what is burned into a file, the picture is enlarged by nearest
// neighbour and reduced by a box filter through its reduced copies.
#include "image/ZoomedView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "image/DrawMarkers.h"
#include "image/PixelRows.h"
#include "support/PatternPicture.h"

namespace punctara {
namespace {

constexpr Colour kGrey = 0x808080;

// Smooth ramps in each channel, where a blend of a reduced copy's pixels stays
// close to the exact mean.
Bitmap Gradient(std::int32_t width, std::int32_t height, int bits) {
  Bitmap b(width, height, bits);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = b.MutableRow(y) + x * (bits / 8);
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>((x + y) / 2);
    }
  return b;
}

// A frame of 4-byte pixels.
struct Frame {
  std::int32_t Width, Height;
  std::vector<std::uint32_t> Pixels;
  Frame(std::int32_t w, std::int32_t h) : Width(w), Height(h), Pixels(static_cast<std::size_t>(w) * h, 0x12345678) {}
  RasterTarget Target() { return {reinterpret_cast<std::uint8_t*>(Pixels.data()), Width * 4, Width, Height, 4}; }
  std::uint32_t At(std::int32_t x, std::int32_t y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// The screen pixel of a bitmap's pixel, or of the background outside it.
std::uint32_t Expected(const Bitmap& b, std::int64_t x, std::int64_t y, Colour background) {
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return ScreenPixelOf(background);
  return ScreenPixelOf(b.PixelColour(x, y));
}

std::vector<Marker> SomeMarkers(int count, std::int32_t spanX, std::int32_t spanY, std::int32_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int32_t> x(-15, spanX), y(-15, spanY), cls(0, 3);
  std::vector<Marker> markers;
  for (int i = 0; i < count; ++i)
    markers.push_back({x(random), y(random), size, size, kClassColours[static_cast<std::size_t>(cls(random))]});
  return markers;
}

// Every screen pixel of the zoomed markers shows the burned image's pixel
// under it, at every zoom: replicated above 100 %, sampled below. A pile-up
// takes the rasteriser's top-down path and must agree as well, and so must
// the contrast style with its rings and the safe class colours, drawn by one
// rasteriser in turn with the standard look so no cached shape leaks across.
TEST(ZoomedView, MarkersShowTheBurnedImageSampledAtEveryZoom) {
  struct Layout {
    const char* name;
    std::vector<Marker> markers;
  };
  std::vector<Marker> mixed = SomeMarkers(60, 150, 110, 20, 5);
  mixed.push_back({30, 20, 300, 300, kClassColours[1]});  // reaches beyond the picture
  mixed.push_back({70, 40, 5, 5, kClassColours[2]});      // outline only
  mixed.push_back({90, 40, 1, 1, kClassColours[3]});      // draws nothing
  const Layout layouts[] = {{"spread", SomeMarkers(200, 150, 110, 20, 1)},
                            {"piled up", SomeMarkers(4000, 30, 20, 20, 2)},
                            {"mixed sizes", mixed}};
  std::vector<Zoom> zooms(Zoom::Steps().begin(), Zoom::Steps().end());
  zooms.push_back(Zoom(393, 4000));
  zooms.push_back(Zoom(7, 5));
  const MarkerLook looks[] = {{}, {MarkerStyle::Contrast, ClassColours::Safe}};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    MarkerRaster raster;
    for (const Zoom& zoom : zooms)
      for (std::int64_t scroll : {0, 37})
        for (const MarkerLook& look : looks) {
          Bitmap burned = Bitmap::Filled(170, 130, 32, kGrey);
          DrawMarkers(burned, layout.markers, look);
          Frame frame(61, 47);
          const ZoomAxis columns(zoom, scroll, frame.Width), rows(zoom, scroll / 2, frame.Height);
          for (std::uint32_t& p : frame.Pixels) p = ScreenPixelOf(kGrey);
          raster.DrawAllZoomed(
              frame.Target(), layout.markers, columns, rows,
              [&look](Colour c) { return EncodeColour(ShownFill(c, look.Colours), 4, 0xFF); }, EncodeColour(0, 4, 0xFF),
              look.Style);
          int mismatches = 0;
          for (std::int32_t y = 0; y < frame.Height; ++y)
            for (std::int32_t x = 0; x < frame.Width; ++x) {
              const std::int64_t ix = columns.ImageAt(x), iy = rows.ImageAt(y);
              const bool inside = ix >= 0 && iy >= 0 && ix < burned.Width() && iy < burned.Height();
              if (inside && frame.At(x, y) != ScreenPixelOf(burned.PixelColour(ix, iy))) ++mismatches;
            }
          EXPECT_EQ(mismatches, 0) << zoom.Percent() << "% scroll " << scroll << " style " << NameOf(look.Style);
        }
  }
}

// At an integer zoom the view of picture and markers is the saved image
// scaled up by pixel replication, background beyond it.
TEST(ZoomedView, IntegerZoomReplicatesTheSavedImage) {
  const Bitmap picture = test::PatternPicture(40, 30);
  const std::vector<Marker> markers = SomeMarkers(12, 40, 30, 20, 3);
  Bitmap saved = picture;
  DrawMarkers(saved, markers);
  for (std::int64_t k : {2, 3, 4, 16}) {
    for (std::int64_t scroll : {0, 9}) {
      Frame frame(150, 100);
      ZoomedView view;
      MarkerRaster raster;
      view.Render(frame.Target(), picture, markers, Zoom(k, 1), scroll, 2 * scroll, kGrey, raster);
      int mismatches = 0;
      for (std::int32_t y = 0; y < frame.Height; ++y)
        for (std::int32_t x = 0; x < frame.Width; ++x) {
          const std::int64_t ix = (x + scroll) / k, iy = (y + 2 * scroll) / k;
          // Markers sticking out of the picture are not part of the saved image.
          if (ix >= saved.Width() || iy >= saved.Height()) continue;
          if (frame.At(x, y) != Expected(saved, ix, iy, kGrey)) ++mismatches;
        }
      EXPECT_EQ(mismatches, 0) << k << "x scroll " << scroll;
      // Beyond the picture and its markers' reach lies the background.
      if (k == 2) {
        EXPECT_EQ(frame.At(149, 99), ScreenPixelOf(kGrey));
      }
    }
  }
}

// Below 100 % each screen pixel is the mean of the picture's pixels under it,
// read from the copies, from the copies whose finest levels the budget left
// out, or, where making them ran out of memory (copies without a level), from
// the picture's own pixels, many of them below 1/3.
TEST(ZoomedView, ReductionIsABoxFilterOfThePicture) {
  const std::int32_t width = 203, height = 151;  // odd, so the copies have ragged edges
  enum class Copies { All, FromLevel2, None };
  for (const Copies made : {Copies::All, Copies::FromLevel2, Copies::None})
    for (int bits : {24, 32}) {
      const Bitmap picture = Gradient(width, height, bits);
      for (const Zoom& zoom : {Zoom(1, 2), Zoom(2, 3), Zoom(1, 3), Zoom(1, 4), Zoom(1, 6), Zoom(1, 8), Zoom(3, 20)}) {
        Frame frame(80, 60);
        ZoomedView view;
        std::shared_ptr<const ReducedCopies> copies = std::make_shared<const ReducedCopies>();
        if (made == Copies::All) copies = ReducedCopies::Make(picture);
        if (made == Copies::FromLevel2)
          copies = ReducedCopies::Make(picture, nullptr, ReducedCopies::Make(picture)->Bytes() - 1);
        ASSERT_TRUE(view.TakeCopies(copies, view.Generation()));
        MarkerRaster raster;
        view.Render(frame.Target(), picture, {}, zoom, 3, 1, kGrey, raster);
        const double n = static_cast<double>(zoom.Numerator()), d = static_cast<double>(zoom.Denominator());
        int worst = 0;
        for (std::int32_t y = 0; y < frame.Height; ++y)
          for (std::int32_t x = 0; x < frame.Width; ++x) {
            // The screen pixel's footprint in image coordinates, clipped to the picture.
            const double x0 = (x + 3) * d / n, x1 = std::min<double>((x + 4) * d / n, width);
            const double y0 = (y + 1) * d / n, y1 = std::min<double>((y + 2) * d / n, height);
            if (zoom.ImageOf(x + 3) >= width || zoom.ImageOf(y + 1) >= height) {
              EXPECT_EQ(frame.At(x, y), ScreenPixelOf(kGrey));
              continue;
            }
            double sum[3] = {0, 0, 0}, area = 0;
            for (auto iy = static_cast<std::int32_t>(y0); iy < y1; ++iy)
              for (auto ix = static_cast<std::int32_t>(x0); ix < x1; ++ix) {
                const double w = (std::min<double>(ix + 1, x1) - std::max<double>(ix, x0)) *
                                 (std::min<double>(iy + 1, y1) - std::max<double>(iy, y0));
                const std::uint8_t* p = picture.Row(iy) + ix * (bits / 8);
                for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
                area += w;
              }
            const std::uint32_t got = frame.At(x, y);
            for (int c = 0; c < 3; ++c) {
              const int expected = static_cast<int>(std::lround(sum[c] / area));
              const int channel = static_cast<int>((got >> (8 * c)) & 0xFF);
              worst = std::max(worst, std::abs(channel - expected));
            }
          }
        // A footprint of whole pixels of a copy is exact up to the rounding of
        // each halving; a fractional one is blended from the copy's pixels.
        EXPECT_LE(worst, zoom == Zoom(1, 2) ? 0 : 2)
            << zoom.Percent() << "% " << bits << " bits, copies " << static_cast<int>(made);
      }
    }
}

TEST(ZoomedView, UniformPictureStaysUniformAtEveryReduction) {
  const Bitmap picture = Bitmap::Filled(301, 199, 24, 0x3C7AB1);
  for (const Zoom& zoom : {Zoom(2, 3), Zoom(1, 3), Zoom(1, 8), Zoom(393, 4000), Zoom(1, 100)}) {
    Frame frame(64, 48);
    for (const bool prepared : {true, false}) {
      ZoomedView view;
      if (prepared) view.Prepare(picture);
      MarkerRaster raster;
      view.Render(frame.Target(), picture, {}, zoom, 0, 0, kGrey, raster);
      const std::int64_t w = zoom.ScreenOf(301), h = zoom.ScreenOf(199);
      for (std::int32_t y = 0; y < frame.Height; ++y)
        for (std::int32_t x = 0; x < frame.Width; ++x)
          ASSERT_EQ(frame.At(x, y), ScreenPixelOf(x < w && y < h ? 0x3C7AB1 : kGrey))
              << zoom.Percent() << "% at " << x << "," << y << (prepared ? "" : " before the copies");
    }
  }
}

// Before its copies are made the view previews the picture: at 1/8 a screen
// pixel is the mean of the 2 x 2 pixels of the picture's every fourth row
// and column under it, which is what the subsampled picture shows at 1/2.
TEST(ZoomedView, WithoutCopiesYetAReductionFiltersEveryFewPixelsOfThePicture) {
  const Bitmap picture = test::PatternPicture(320, 240);
  Bitmap sampled(80, 60, 24);
  for (std::int32_t y = 0; y < 60; ++y)
    for (std::int32_t x = 0; x < 80; ++x) std::copy_n(picture.Row(4 * y) + 12 * x, 3, sampled.MutableRow(y) + 3 * x);
  for (const std::int64_t scroll : {0, 7}) {
    Frame preview(36, 30), expected(36, 30);
    MarkerRaster raster;
    ZoomedView().Render(preview.Target(), picture, {}, Zoom(1, 8), scroll, scroll, kGrey, raster);
    ZoomedView exact;
    ASSERT_TRUE(exact.TakeCopies(std::make_shared<const ReducedCopies>(), exact.Generation()));
    exact.Render(expected.Target(), sampled, {}, Zoom(1, 2), scroll, scroll, kGrey, raster);
    EXPECT_EQ(preview.Pixels, expected.Pixels) << "scroll " << scroll;
  }
}

TEST(ReducedCopies, HalvesDownToOnePixelWithEdgesMeanOfWhatExists) {
  Bitmap picture = Bitmap::Filled(5, 3, 24, 0);
  // Column 4 (the odd one) is 10, 20, 30 in blue down the rows.
  for (std::int32_t y = 0; y < 3; ++y) picture.MutableRow(y)[4 * 3] = static_cast<std::uint8_t>(10 * (y + 1));
  const auto copies = ReducedCopies::Make(picture);
  ASSERT_EQ(copies->FinestLevel(), 1);
  ASSERT_EQ(copies->CoarsestLevel(), 3);
  EXPECT_EQ(copies->At(1).Width, 3);
  EXPECT_EQ(copies->At(1).Height, 2);
  EXPECT_EQ(copies->At(2).Width, 2);
  EXPECT_EQ(copies->At(2).Height, 1);
  EXPECT_EQ(copies->At(3).Width, 1);
  // Level 1, column 2 pairs column 4 with itself: mean of 10 and 20, then 30 alone.
  EXPECT_EQ(copies->At(1).Row(0)[2] & 0xFF, 15u);
  EXPECT_EQ(copies->At(1).Row(1)[2] & 0xFF, 30u);
  // Level 2's right pixel halves that column again: (15 + 15 + 30 + 30) / 4, rounded.
  EXPECT_EQ(copies->At(2).Row(0)[1] & 0xFF, 23u);
  // Nothing to halve, or nothing readable: no levels.
  EXPECT_EQ(ReducedCopies::Make(Bitmap())->CoarsestLevel(), 0);
  EXPECT_EQ(ReducedCopies::Make(Bitmap::Filled(1, 1, 24, 0))->CoarsestLevel(), 0);
}

// Past the budget the finest levels are left out; the first level kept is
// what the whole chain of halvings would give, for odd and even sizes.
TEST(ReducedCopies, TheBudgetLeavesOutTheFinestLevelsAndKeepsTheChainsPixels) {
  struct Case {
    std::int32_t width, height;
    int finest;
  };
  // Levels 1.. of 5000 x 4000 take 4/3 of 20 MB; of 10,000 x 7,000 level 1
  // alone takes 70 MB; of 25,000 x 20,000 levels 2.. take 167 MB.
  for (const Case& c :
       {Case{5000, 4000, 1}, Case{10000, 7000, 2}, Case{25000, 20000, 3}, Case{2, 1, 1}, Case{1, 1, 0}, Case{0, 5, 0}})
    EXPECT_EQ(ReducedCopies::FinestLevelFor(c.width, c.height), c.finest) << c.width << " x " << c.height;
  for (const auto& [width, height] : {std::pair{37, 23}, std::pair{38, 24}}) {
    // A budget just short of level 1; level 1 is made here by hand.
    const Bitmap picture = Gradient(width, height, 24);
    const std::size_t budget = ReducedCopies::Make(picture)->Bytes() - 1;
    const auto copies = ReducedCopies::Make(picture, nullptr, budget);
    ASSERT_EQ(copies->FinestLevel(), 2);
    EXPECT_LE(copies->Bytes(), budget);
    const std::int32_t w1 = (width + 1) / 2, h1 = (height + 1) / 2;
    std::vector<std::uint32_t> level1(static_cast<std::size_t>(w1) * h1);
    const auto mean = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, int shift) {
      return (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF) + 2) / 4;
    };
    const auto at = [&](std::int32_t x, std::int32_t y) { return ScreenPixelOf(picture.PixelColour(x, y)); };
    for (std::int32_t y = 0; y < h1; ++y)
      for (std::int32_t x = 0; x < w1; ++x) {
        const std::int32_t x0 = 2 * x, x1 = std::min(2 * x + 1, width - 1);
        const std::int32_t y0 = 2 * y, y1 = std::min(2 * y + 1, height - 1);
        std::uint32_t p = 0xFF000000u;
        for (int shift : {0, 8, 16}) p |= mean(at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1), shift) << shift;
        level1[static_cast<std::size_t>(y) * w1 + x] = p;
      }
    const ReducedCopies::Level& level2 = copies->At(2);
    ASSERT_EQ(level2.Width, (w1 + 1) / 2);
    ASSERT_EQ(level2.Height, (h1 + 1) / 2);
    int mismatches = 0;
    for (std::int32_t y = 0; y < level2.Height; ++y)
      for (std::int32_t x = 0; x < level2.Width; ++x) {
        const auto l1 = [&](std::int32_t i, std::int32_t j) {
          return level1[static_cast<std::size_t>(std::min(j, h1 - 1)) * w1 + std::min(i, w1 - 1)];
        };
        std::uint32_t p = 0xFF000000u;
        for (int shift : {0, 8, 16})
          p |= mean(l1(2 * x, 2 * y), l1(2 * x + 1, 2 * y), l1(2 * x, 2 * y + 1), l1(2 * x + 1, 2 * y + 1), shift)
               << shift;
        if (level2.Row(y)[x] != p) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << width << " x " << height;
  }
}

// Rows of a level made from the picture as a paint asks for them are the
// level's own pixels, for any run of columns, the odd right edge included.
TEST(ReducedCopies, LevelRowsMadeOnDemandAreTheLevelsPixels) {
  for (int bits : {24, 32}) {
    const Bitmap picture = test::PatternPicture(203, 151, bits);
    const auto copies = ReducedCopies::Make(picture);
    for (int level = 1; level <= 3; ++level) {
      const ReducedCopies::Level& kept = copies->At(level);
      ReducedCopies::LevelRows made(picture, level);
      for (const auto& [x0, x1] :
           {std::pair<std::int64_t, std::int64_t>{0, kept.Width}, {3, 9}, {kept.Width - 2, kept.Width}})
        for (std::int32_t y = 0; y < kept.Height; ++y) {
          std::vector<std::uint32_t> row(static_cast<std::size_t>(x1 - x0));
          made.Row(y, x0, x1, row.data());
          ASSERT_TRUE(std::equal(row.begin(), row.end(), kept.Row(y) + x0))
              << bits << " bits, level " << level << ", row " << y << ", columns " << x0 << ".." << x1;
        }
    }
  }
}

}  // namespace
}  // namespace punctara
