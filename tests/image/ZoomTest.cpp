// Tests of the zoom factor: its steps, fit, the image <-> screen mapping, the
// anchor kept by a zoom change, and the per-paint axis tables.
#include "image/Zoom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace punctara {
namespace {

// Every step and a few fit factors that are not steps.
std::vector<Zoom> SomeZooms() {
  std::vector<Zoom> zooms(Zoom::Steps().begin(), Zoom::Steps().end());
  zooms.push_back(Zoom(393, 4000));
  zooms.push_back(Zoom(634, 625));
  zooms.push_back(Zoom(7, 5));
  return zooms;
}

TEST(Zoom, StepsGoUpAndDownTheTableAndStopAtItsEnds) {
  EXPECT_EQ(Zoom().StepIn(), Zoom(3, 2));
  EXPECT_EQ(Zoom().StepIn().StepIn(), Zoom(2, 1));
  EXPECT_EQ(Zoom().StepOut(), Zoom(2, 3));
  EXPECT_EQ(Zoom(32, 1).StepIn(), Zoom(32, 1));
  EXPECT_EQ(Zoom(1, 8).StepOut(), Zoom(1, 8));
  // A fit factor between steps goes to its neighbours.
  EXPECT_EQ(Zoom(393, 4000).StepIn(), Zoom(1, 8));
  EXPECT_EQ(Zoom(393, 4000).StepOut(), Zoom(393, 4000));
  EXPECT_EQ(Zoom(7, 5).StepIn(), Zoom(3, 2));
  EXPECT_EQ(Zoom(7, 5).StepOut(), Zoom(1, 1));
  // From 1/8 the steps reach 32 in sixteen steps and come back.
  Zoom z(1, 8);
  for (int i = 0; i < 16; ++i) z = z.StepIn();
  EXPECT_EQ(z, Zoom(32, 1));
  for (int i = 0; i < 16; ++i) z = z.StepOut();
  EXPECT_EQ(z, Zoom(1, 8));
}

TEST(Zoom, PercentIsRoundedToTheNearestWhole) {
  EXPECT_EQ(Zoom().Percent(), 100);
  EXPECT_EQ(Zoom(2, 1).Percent(), 200);
  EXPECT_EQ(Zoom(2, 3).Percent(), 67);
  EXPECT_EQ(Zoom(1, 3).Percent(), 33);
  EXPECT_EQ(Zoom(1, 8).Percent(), 13);
  EXPECT_EQ(Zoom(3, 2).Percent(), 150);
  EXPECT_EQ(Zoom(4, 8), Zoom(1, 2));
}

TEST(Zoom, MappingIsTheIdentityAt100AndReplicationAtIntegerZooms) {
  for (std::int64_t s = -50; s <= 50; ++s) {
    EXPECT_EQ(Zoom().ImageOf(s), s);
    EXPECT_EQ(Zoom().ScreenOf(s), s);
    for (std::int64_t k : {2, 3, 4, 16, 32}) {
      const Zoom z(k, 1);
      EXPECT_EQ(z.ImageOf(s), s >= 0 ? s / k : -((-s + k - 1) / k)) << k << " " << s;
      EXPECT_EQ(z.ScreenOf(s), k * s);
    }
  }
}

TEST(Zoom, EveryScreenPixelLiesInsideTheRunOfItsImagePixel) {
  for (const Zoom& z : SomeZooms()) {
    for (std::int64_t s = -300; s <= 300; ++s) {
      const std::int64_t i = z.ImageOf(s);
      EXPECT_LE(z.ScreenOf(i), s) << z.Numerator() << "/" << z.Denominator() << " at " << s;
      EXPECT_LT(s, z.ScreenOf(i + 1)) << z.Numerator() << "/" << z.Denominator() << " at " << s;
    }
    // Coordinates far out keep the relation (no overflow).
    const std::int64_t far = std::int64_t{1} << 34;
    EXPECT_LE(z.ScreenOf(z.ImageOf(far)), far);
    EXPECT_LE(z.ScreenOf(z.ImageOf(-far)), -far);
  }
  // Below 1 the image pixel is the one under the screen pixel's centre.
  EXPECT_EQ(Zoom(1, 8).ImageOf(0), 4);
  EXPECT_EQ(Zoom(1, 8).ImageOf(1), 12);
  EXPECT_EQ(Zoom(1, 8).ScreenOf(6000), 750);
}

TEST(Zoom, FitIsTheLargestFactorAtWhichTheContentFits) {
  struct Case {
    std::int64_t w, h, vw, vh;
    Zoom expected;
  };
  const Case cases[] = {
      {6000, 4000, 634, 393, Zoom(393, 4000)},  // height decides
      {6000, 1000, 634, 393, Zoom(634, 6000)},  // width decides
      {625, 385, 634, 393, Zoom(634, 625)},     // just above 100 %
      {10, 10, 634, 393, Zoom(32, 1)},          // no further than the top step
      {0, 385, 634, 393, Zoom()},               // nothing to fit
      {625, 385, 0, 393, Zoom()},
  };
  for (const Case& c : cases) {
    const Zoom fit = Zoom::Fit(c.w, c.h, c.vw, c.vh);
    EXPECT_EQ(fit, c.expected) << c.w << "x" << c.h;
    if (c.w > 0 && c.vw > 0) {
      EXPECT_LE(fit.ScreenOf(c.w), c.vw);
      EXPECT_LE(fit.ScreenOf(c.h), c.vh);
    }
  }
  // A huge extent gets a factor rounded down, which still fits.
  const Zoom wide = Zoom::Fit(1'000'003, 999'983, 634, 393);
  EXPECT_LE(wide.Denominator(), 1 << 24);
  EXPECT_LE(wide.ScreenOf(999'983), 393);
  EXPECT_GE(wide.ScreenOf(999'983), 392);
}

TEST(Zoom, ScrollKeepingAnchorKeepsTheImagePixelUnderTheAnchor) {
  const std::vector<Zoom> zooms = SomeZooms();
  for (const Zoom& from : zooms)
    for (const Zoom& to : zooms)
      for (std::int64_t scroll : {0, 37, 1000})
        for (std::int64_t anchor : {0, 100, 316}) {
          const std::int64_t pixel = from.ImageOf(scroll + anchor);
          const std::int64_t after = ScrollKeepingAnchor(from, to, scroll, anchor);
          const std::int64_t shown = to.ImageOf(after + anchor);
          // Where the new zoom shows every pixel, the very pixel stays under
          // the anchor; below 100 % it may fall between two samples, and the
          // nearest sample shows.
          if (to.Enlarges())
            EXPECT_EQ(shown, pixel) << from.Percent() << "% -> " << to.Percent() << "% scroll " << scroll << " anchor "
                                    << anchor;
          else
            EXPECT_LE(std::abs(shown - pixel), to.Denominator() / to.Numerator() + 1)
                << from.Percent() << "% -> " << to.Percent() << "% scroll " << scroll << " anchor " << anchor;
        }
  // Zooming from 100 % to 200 % and back about one view point returns to the
  // scroll position it started from.
  for (std::int64_t scroll : {0, 37, 1000})
    for (std::int64_t anchor : {0, 100, 316})
      EXPECT_EQ(
          ScrollKeepingAnchor(Zoom(2, 1), Zoom(), ScrollKeepingAnchor(Zoom(), Zoom(2, 1), scroll, anchor), anchor),
          scroll);
  EXPECT_EQ(ScrollKeepingAnchor(Zoom(), Zoom(2, 1), 0, 100), 101);
}

TEST(ZoomAxis, TablesAgreeWithTheMapping) {
  for (const Zoom& z : SomeZooms())
    for (std::int64_t scroll : {0, 5, 1234}) {
      const ZoomAxis axis(z, scroll, 97);
      ASSERT_EQ(axis.Extent(), 97);
      for (std::int32_t t = 0; t < 97; ++t) EXPECT_EQ(axis.ImageAt(t), z.ImageOf(scroll + t));
      const std::int64_t first = z.ImageOf(scroll) - 40, last = z.ImageOf(scroll + 96) + 40;
      for (std::int64_t i = first; i <= last; ++i)
        EXPECT_EQ(axis.ViewStart(i), std::clamp<std::int64_t>(z.ScreenOf(i) - scroll, 0, 97))
            << z.Percent() << "% scroll " << scroll << " pixel " << i;
    }
}

}  // namespace
}  // namespace punctara
