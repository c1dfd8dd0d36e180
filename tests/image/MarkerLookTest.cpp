// Tests of the marker looks: the contrast style's ring and small-size fill on
// dark and light pictures, the safe class colours, one rasteriser switching
// looks, and the view's reach over the ring.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "image/DrawMarkers.h"
#include "image/MarkerLook.h"
#include "image/PixelRows.h"
#include "image/ViewRenderer.h"

namespace punctara {
namespace {

constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;
constexpr MarkerLook kContrast{MarkerStyle::Contrast, ClassColours::Standard};

// '.' the background, 'w' white, '#' black, 'o' the fill given, '?' else.
std::vector<std::string> Picture(const Bitmap& b, Colour background, Colour fill) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < b.Height(); ++y) {
    std::string row;
    for (std::int32_t x = 0; x < b.Width(); ++x) {
      const Colour c = b.PixelColour(x, y);
      row += c == background ? '.' : c == kWhite ? 'w' : c == kBlack ? '#' : c == fill ? 'o' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// One marker of `size` with its square's corner at (2, 2) of a picture with a
// margin of 2 pixels around the square.
Bitmap DrawnAlone(std::int32_t size, Colour background, Colour fill, const MarkerLook& look) {
  Bitmap b = Bitmap::Filled(size + 4, size + 4, 24, background);
  const Marker m{2, 2, size, size, fill};
  DrawMarkers(b, std::span(&m, 1), look);
  return b;
}

TEST(MarkerLook, ContrastRingsTheOutlineAndSmallSizesKeepTheirFill) {
  const Colour red = ClassColour(MarkerClass::R);
  struct Case {
    std::int32_t size;
    std::vector<std::string> standard, contrast;
  };
  const Case cases[] = {
      {2,
       {"......", "......", "......", "...#..", "......", "......"},
       {"......", "......", "..www.", "..wow.", "..www.", "......"}},
      {3,
       {".......", ".......", ".......", "...##..", "...##..", ".......", "......."},
       {".......", ".......", "...ww..", "..woow.", "..woow.", "...ww..", "......."}},
      {4,
       {"........", "........", "........", "...###..", "...###..", "...###..", "........", "........"},
       {"........", "........", "...www..", "..w###w.", "..w#o#w.", "..w###w.", "...www..", "........"}},
      {5,
       {".........", ".........", ".........", "....##...", "...####..", "...####..", "....##...", ".........",
        "........."},
       {".........", ".........", "...wwww..", "..ww##ww.", "..w#oo#w.", "..w#oo#w.", "..ww##ww.", "...wwww..",
        "........."}},
      // From size 6 on the contrast style only adds the ring.
      {8,
       {"............", "............", "............", ".....###....", "....#####...", "...##ooo##..", "...##ooo##..",
        "...##ooo##..", "....#####...", ".....###....", "............", "............"},
       {"............", "............", "....wwwww...", "...ww###ww..", "..ww#####ww.", "..w##ooo##w.", "..w##ooo##w.",
        "..w##ooo##w.", "..ww#####ww.", "...ww###ww..", "....wwwww...", "............"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(Picture(DrawnAlone(c.size, 0x808080, red, {}), 0x808080, red), c.standard);
    EXPECT_EQ(Picture(DrawnAlone(c.size, 0x808080, red, kContrast), 0x808080, red), c.contrast);
  }
}

// Each class, at small and common sizes, on black and on white: the contrast
// style leaves pixels that differ from the picture and shows the class's
// colour, so four classes give four different sets of colours.
TEST(MarkerLook, ContrastShowsEveryClassOnBlackAndWhiteAtEverySize) {
  for (const MarkerLook look : {kContrast, MarkerLook{MarkerStyle::Contrast, ClassColours::Safe}})
    for (const Colour background : {kBlack, kWhite})
      for (const std::int32_t size : {2, 3, 4, 5, 6, 20}) {
        std::set<std::set<Colour>> perClass;
        for (int i = 0; i < kClassCount; ++i) {
          const Colour fill = kClassColours[static_cast<std::size_t>(i)];
          const Bitmap b = DrawnAlone(size, background, fill, look);
          std::set<Colour> shown;
          for (std::int32_t y = 0; y < b.Height(); ++y)
            for (std::int32_t x = 0; x < b.Width(); ++x)
              if (b.PixelColour(x, y) != background) shown.insert(b.PixelColour(x, y));
          SCOPED_TRACE(testing::Message() << "class " << kClassLetters[static_cast<std::size_t>(i)] << " size " << size
                                          << " on " << (background == kBlack ? "black" : "white"));
          EXPECT_FALSE(shown.empty());
          const Colour classColour = ShownFill(fill, look.Colours);
          EXPECT_TRUE(shown.count(classColour) == 1 || classColour == background);
          perClass.insert(shown);
        }
        EXPECT_EQ(perClass.size(), 4u) << "size " << size;
      }
}

TEST(MarkerLook, SafeColoursReplaceOnlyTheClassColours) {
  for (int i = 0; i < kClassCount; ++i) {
    const Colour standard = kClassColours[static_cast<std::size_t>(i)];
    EXPECT_EQ(ShownFill(standard, ClassColours::Standard), standard);
    EXPECT_EQ(ShownFill(standard, ClassColours::Safe), kSafeClassColours[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(ShownFill(0x123456, ClassColours::Safe), 0x123456u);
  // The burnt-in fill takes the safe colour; the outline stays black.
  const Bitmap b = DrawnAlone(20, kWhite, ClassColour(MarkerClass::G), {MarkerStyle::Standard, ClassColours::Safe});
  EXPECT_EQ(b.PixelColour(12, 12), kSafeClassColours[1]);
  EXPECT_EQ(b.PixelColour(3, 12), kBlack);
}

TEST(MarkerLook, NamesReadBackAndUnknownNamesAreRefused) {
  for (const MarkerStyle style : {MarkerStyle::Standard, MarkerStyle::Contrast})
    EXPECT_EQ(MarkerStyleNamed(NameOf(style)), style);
  for (const ClassColours colours : {ClassColours::Standard, ClassColours::Safe})
    EXPECT_EQ(ClassColoursNamed(NameOf(colours)), colours);
  EXPECT_FALSE(MarkerStyleNamed("Contrast"));
  EXPECT_FALSE(ClassColoursNamed(""));
}

// The view's rasteriser is reused for every paint: switching looks must give
// what a fresh rasteriser draws into a saved picture, sprites and all.
TEST(MarkerLook, OneRasteriserSwitchingLooksMatchesTheSavedPicture) {
  std::vector<Marker> markers;
  for (int i = 0; i < 12; ++i)
    markers.push_back(
        {7 * i, 5 * i % 40, 4 + i % 3 * 8, 4 + i % 3 * 8, kClassColours[static_cast<std::size_t>(i % 4)]});
  const Bitmap picture = Bitmap::Filled(90, 60, 24, kBlack);
  MarkerRaster raster;
  for (const MarkerLook look : {kContrast, MarkerLook{}, MarkerLook{MarkerStyle::Contrast, ClassColours::Safe},
                                MarkerLook{MarkerStyle::Standard, ClassColours::Safe}, kContrast}) {
    SCOPED_TRACE(testing::Message() << NameOf(look.Style) << " " << NameOf(look.Colours));
    Bitmap saved = picture;
    DrawMarkers(saved, markers, look);
    std::vector<std::uint32_t> frame(90 * 60);
    RenderView({reinterpret_cast<std::uint8_t*>(frame.data()), 90 * 4, 90, 60, 4}, picture, markers, 0, 0, kWhite,
               raster, look);
    int mismatches = 0;
    for (std::int32_t y = 0; y < 60; ++y)
      for (std::int32_t x = 0; x < 90; ++x)
        if (frame[static_cast<std::size_t>(y * 90 + x)] != ScreenPixelOf(saved.PixelColour(x, y))) ++mismatches;
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(MarkerLook, ContentReachesOverTheRing) {
  const std::vector<Marker> markers = {{100, 50, 20, 20, 0}};
  MarkerReach reach;
  reach.Rebuild(markers);
  const ImageExtent image{60, 40};
  EXPECT_EQ(ContentExtent(image, reach).Width, 120);
  const ContentSize ringed = ContentExtent(image, reach, MarkerOverhang(MarkerStyle::Contrast));
  EXPECT_EQ(ringed.Width, 121);
  EXPECT_EQ(ringed.Height, 71);
  // The ring's last column and row are painted: 120 = 100 + 20.
  Bitmap b = Bitmap::Filled(ringed.Width, ringed.Height, 24, kBlack);
  DrawMarkers(b, markers, kContrast);
  EXPECT_EQ(b.PixelColour(120, 60), kWhite);
  EXPECT_EQ(b.PixelColour(110, 70), kWhite);
  // Without markers the picture alone decides.
  EXPECT_EQ(ContentExtent(image, MarkerReach{}, 1).Width, 60);
}

}  // namespace
}  // namespace punctara
