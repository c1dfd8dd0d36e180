// Tests of the marker rasteriser and DrawMarkers: the circle's exact pixels,
// its symmetry and outline band, clipping, huge sizes and drawing order.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "image/Bitmap.h"
#include "image/DrawMarkers.h"
#include "image/MarkerRaster.h"

namespace punctara {
namespace {

constexpr Colour kRed = 0x0000FF;
constexpr Colour kBlue = 0xFF0000;
constexpr Colour kWhite = 0xFFFFFF;

Bitmap Filled(std::int32_t width, std::int32_t height, int bits, Colour colour) {
  Bitmap b(width, height, bits);
  const PixelValue v = EncodeColour(colour, bits / 8);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      for (int i = 0; i < bits / 8; ++i) b.MutableRow(y)[x * (bits / 8) + i] = v.Bytes[static_cast<std::size_t>(i)];
  return b;
}

// '.' untouched (white), '#' outline (black), 'o' fill (red), '?' anything else.
std::vector<std::string> Picture(const Bitmap& b) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < b.Height(); ++y) {
    std::string row;
    for (std::int32_t x = 0; x < b.Width(); ++x) {
      const Colour c = b.PixelColour(x, y);
      row += c == kWhite ? '.' : c == 0 ? '#' : c == kRed ? 'o' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> DrawOne(std::int32_t size, int bits = 24) {
  Bitmap b = Filled(size, size, bits, kWhite);
  const Marker m{0, 0, size, size, kRed};
  DrawMarkers(b, std::span(&m, 1));
  return Picture(b);
}

TEST(MarkerRaster, Size20And21MatchTheirPatterns) {
  const std::vector<std::string> size20 = {
      "....................", ".......#######......", ".....###########....", "....####ooooo####...",
      "...###ooooooooo###..", "..###ooooooooooo###.", "..##ooooooooooooo##.", ".###ooooooooooooo###",
      ".##ooooooooooooooo##", ".##ooooooooooooooo##", ".##ooooooooooooooo##", ".##ooooooooooooooo##",
      ".##ooooooooooooooo##", ".###ooooooooooooo###", "..##ooooooooooooo##.", "..###ooooooooooo###.",
      "...###ooooooooo###..", "....####ooooo####...", ".....###########....", ".......#######......",
  };
  const std::vector<std::string> size21 = {
      ".....................", "........######.......", "......##########.....", "....####oooooo####...",
      "...###oooooooooo###..", "...##oooooooooooo##..", "..##oooooooooooooo##.", "..##oooooooooooooo##.",
      ".##oooooooooooooooo##", ".##oooooooooooooooo##", ".##oooooooooooooooo##", ".##oooooooooooooooo##",
      ".##oooooooooooooooo##", ".##oooooooooooooooo##", "..##oooooooooooooo##.", "..##oooooooooooooo##.",
      "...##oooooooooooo##..", "...###oooooooooo###..", "....####oooooo####...", "......##########.....",
      "........######.......",
  };
  EXPECT_EQ(DrawOne(20), size20);
  EXPECT_EQ(DrawOne(21), size21);
  // 32-bit pixels get the same circle, with the fourth byte left 0.
  EXPECT_EQ(DrawOne(20, 32), size20);
  Bitmap b(20, 20, 32);
  const Marker m{0, 0, 20, 20, kRed};
  DrawMarkers(b, std::span(&m, 1));
  EXPECT_EQ(b.Row(10)[10 * 4 + 3], 0);
}

TEST(MarkerRaster, CircleIsSymmetricWithATwoPixelOutline) {
  for (std::int32_t size : {2, 3, 4, 5, 6, 7, 8, 9, 12, 20, 21, 33, 64, 99, 100, 257}) {
    SCOPED_TRACE(size);
    const std::vector<std::string> p = DrawOne(size);
    const auto at = [&](std::int32_t x, std::int32_t y) {
      return x < 0 || y < 0 || x >= size || y >= size ? '.'
                                                      : p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    for (std::int32_t y = 0; y < size; ++y) {
      for (std::int32_t x = 0; x < size; ++x) {
        const char c = at(x, y);
        // Row and column 0 lie outside the rectangle [1, size).
        if (x == 0 || y == 0) {
          EXPECT_EQ(c, '.') << x << "," << y;
        }
        // Mirrored about the circle's centre at (size + 1) / 2 - 0.5, and about the diagonal.
        EXPECT_EQ(c, at(size - x, y)) << x << "," << y;
        EXPECT_EQ(c, at(x, size - y)) << x << "," << y;
        EXPECT_EQ(c, at(y, x)) << x << "," << y;
        // Every fill pixel is at least two painted pixels away from the outside.
        if (c != 'o') continue;
        for (int step : {1, 2}) {
          for (auto [dx, dy] : {std::pair{step, 0}, {-step, 0}, {0, step}, {0, -step}}) {
            EXPECT_NE(at(x + dx, y + dy), '.') << x << "," << y;
          }
        }
      }
      // Each row is one run of painted pixels.
      const std::string& row = p[static_cast<std::size_t>(y)];
      const auto first = row.find_first_not_of('.');
      if (first != std::string::npos) {
        EXPECT_EQ(row.substr(first, row.find_last_not_of('.') + 1 - first).find('.'), std::string::npos) << y;
      }
    }
    // Sizes 6 and up have a fill; the circle touches the rectangle's four sides.
    EXPECT_EQ(p[static_cast<std::size_t>(size / 2)].find('o') != std::string::npos, size >= 6);
    EXPECT_EQ(p[static_cast<std::size_t>(size / 2)][1], '#');
    EXPECT_EQ(p[1][static_cast<std::size_t>(size / 2)], '#');
  }
}

TEST(MarkerRaster, SizesOfOneOrLessDrawNothing) {
  for (std::int32_t size : {1, 0, -5, INT_MIN}) {
    SCOPED_TRACE(size);
    Bitmap b = Filled(8, 8, 24, kWhite);
    const Marker m{2, 2, size, size, kRed};
    DrawMarkers(b, std::span(&m, 1));
    EXPECT_EQ(Picture(b), Picture(Filled(8, 8, 24, kWhite)));
  }
}

// A 64 x 64 window of a huge circle, drawn into a 1-byte target; cost and
// memory must follow the window, not the size.
std::vector<std::string> HugeWindow(std::int32_t size, std::int64_t windowLeft, std::int64_t windowTop) {
  std::vector<std::uint8_t> pixels(64 * 64, '.');
  const RasterTarget target{pixels.data(), 64, 64, 64, 1};
  PixelValue fill, outline;
  fill.Bytes[0] = 'o';
  outline.Bytes[0] = '#';
  MarkerRaster raster;
  raster.Draw(target, -windowLeft, -windowTop, size, fill, outline);
  std::vector<std::string> rows;
  for (int y = 0; y < 64; ++y)
    rows.emplace_back(reinterpret_cast<const char*>(&pixels[static_cast<std::size_t>(y) * 64]), 64);
  return rows;
}

TEST(MarkerRaster, HugeSizesDrawOnlyTheClippedPart) {
  for (std::int32_t size : {100000, INT_MAX}) {
    SCOPED_TRACE(size);
    const std::int64_t middle = size / 2 - 32;
    // Top of the circle: row 0 untouched, two rows of outline, then fill.
    const auto top = HugeWindow(size, middle, 0);
    EXPECT_EQ(top[0], std::string(64, '.'));
    EXPECT_EQ(top[1], std::string(64, '#'));
    EXPECT_EQ(top[2], std::string(64, '#'));
    EXPECT_EQ(top[3], std::string(64, 'o'));
    EXPECT_EQ(top[63], std::string(64, 'o'));
    // Left side, by symmetry: column 0 untouched, columns 1 and 2 outline.
    const auto left = HugeWindow(size, 0, middle);
    for (const std::string& row : left) EXPECT_EQ(row.substr(0, 4), ".##o");
    // Well inside: all fill. In the corner outside the circle: untouched.
    for (const std::string& row : HugeWindow(size, middle, middle)) EXPECT_EQ(row, std::string(64, 'o'));
    for (const std::string& row : HugeWindow(size, 0, 0)) EXPECT_EQ(row, std::string(64, '.'));
  }
}

TEST(MarkerRaster, ClipsToTheTargetAndWritesNothingOutside) {
  // A 10 x 20 target inside a larger buffer of sentinels: the target's rows
  // are 16 bytes apart, so columns 10..15 of each row lie outside it.
  std::vector<std::uint8_t> buffer(16 * 22, 'x');
  const RasterTarget target{buffer.data() + 16, 16, 10, 20, 1};
  for (std::int32_t y = 0; y < 20; ++y)
    for (std::int32_t x = 0; x < 10; ++x) buffer[static_cast<std::size_t>((y + 1) * 16 + x)] = '.';
  PixelValue fill, outline;
  fill.Bytes[0] = 'o';
  outline.Bytes[0] = '#';
  MarkerRaster raster;
  raster.Draw(target, -10, 0, 20, fill, outline);  // right half shows
  raster.Draw(target, 5, -15, 20, fill, outline);  // bottom-left quarter shows
  raster.Draw(target, 5, 15, 20, fill, outline);   // top-left quarter shows
  const std::vector<std::string> full = DrawOne(20);
  for (std::int32_t y = 0; y < 22; ++y) {
    for (std::int32_t x = 0; x < 16; ++x) {
      const char c = static_cast<char>(buffer[static_cast<std::size_t>(y * 16 + x)]);
      if (y == 0 || y == 21 || x >= 10) {
        ASSERT_EQ(c, 'x') << x << "," << y;
        continue;
      }
      const std::int32_t ty = y - 1;
      // The last marker drawn that covers the pixel decides it.
      char expected = full[static_cast<std::size_t>(ty)][static_cast<std::size_t>(x + 10)];
      if (x >= 5 && ty < 5 && full[static_cast<std::size_t>(ty + 15)][static_cast<std::size_t>(x - 5)] != '.')
        expected = full[static_cast<std::size_t>(ty + 15)][static_cast<std::size_t>(x - 5)];
      if (x >= 5 && ty >= 15 && full[static_cast<std::size_t>(ty - 15)][static_cast<std::size_t>(x - 5)] != '.')
        expected = full[static_cast<std::size_t>(ty - 15)][static_cast<std::size_t>(x - 5)];
      EXPECT_EQ(c, expected) << x << "," << ty;
    }
  }
}

// Drawing many markers at once (in bands, top-down where they pile up) must
// give exactly what drawing them one by one in table order gives.
TEST(MarkerRaster, DrawAllEqualsDrawingOneByOne) {
  struct Layout {
    const char* name;
    int count;
    std::int32_t spreadX, spreadY;  // corners fall in -20 .. spread
    std::vector<std::int32_t> sizes;
    int bytes;
  };
  const Layout layouts[] = {
      {"sparse, 3 bytes", 300, 400, 1500, {20}, 3},
      {"piled up, 4 bytes", 20000, 120, 900, {20}, 4},
      {"piled up, mixed sizes", 3000, 300, 1200, {21, 2, 1, 0, 300, 7}, 4},
      {"one stack, 1 byte", 5000, 0, 0, {20, 12}, 1},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> x(-20, layout.spreadX), y(-20, layout.spreadY), cls(0, 3);
    std::uniform_int_distribution<std::size_t> pick(0, layout.sizes.size() - 1);
    std::vector<Marker> markers;
    for (int i = 0; i < layout.count; ++i) {
      const std::int32_t size = layout.sizes[pick(random)];
      markers.push_back({x(random), y(random), size, size, kClassColours[static_cast<std::size_t>(cls(random))]});
    }
    const std::int32_t width = 333, height = 1400;
    const auto stride = static_cast<std::ptrdiff_t>(width * layout.bytes + 4);
    std::vector<std::uint8_t> all(static_cast<std::size_t>(stride * height), 0x5A), oneByOne = all;
    const auto encode = [&](Colour c) {
      PixelValue v = EncodeColour(c, layout.bytes, 0xFF);
      if (layout.bytes == 1) v.Bytes[0] = static_cast<std::uint8_t>(c ^ (c >> 8) ^ (c >> 16) ^ 0x33);
      return v;
    };
    // Offsets move every square, as the view's origin does.
    MarkerRaster raster;
    raster.DrawAll({all.data(), stride, width, height, layout.bytes}, markers, 7, -3, encode, encode(0));
    MarkerRaster single;
    for (const Marker& m : markers)
      single.Draw({oneByOne.data(), stride, width, height, layout.bytes}, m.Left + 7, m.Top - 3, m.Width,
                  encode(m.FillColour), encode(0));
    ASSERT_TRUE(all == oneByOne);
    EXPECT_NE(all, std::vector<std::uint8_t>(all.size(), 0x5A));
  }
}

TEST(DrawMarkers, DrawsInTableOrderInsideTheGivenRectangle) {
  Bitmap b = Filled(100, 80, 24, kWhite);
  // Size 20 with its corner at (40, 30): the rectangle 41, 31, 60, 50.
  const std::vector<Marker> markers = {{40, 30, 20, 20, kRed}, {50, 30, 20, 20, kBlue}};
  DrawMarkers(b, markers);
  std::int32_t minX = 100, maxX = -1, minY = 80, maxY = -1;
  for (std::int32_t y = 0; y < 80; ++y)
    for (std::int32_t x = 0; x < 100; ++x)
      if (b.PixelColour(x, y) != kWhite) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  EXPECT_EQ(minX, 41);
  EXPECT_EQ(maxX, 69);
  EXPECT_EQ(minY, 31);
  EXPECT_EQ(maxY, 49);
  // Where they overlap, the higher position covers the lower.
  EXPECT_EQ(b.PixelColour(56, 40), kBlue);
  EXPECT_EQ(b.PixelColour(45, 40), kRed);
  EXPECT_EQ(b.PixelColour(51, 40), 0u);  // the blue marker's outline over red fill
}

TEST(DrawMarkers, HalfOutsideMarkerKeepsItsInsidePart) {
  Bitmap b = Filled(15, 20, 24, kWhite);
  const Marker m{5, 0, 20, 20, kRed};
  DrawMarkers(b, std::span(&m, 1));
  const std::vector<std::string> full = DrawOne(20);
  const std::vector<std::string> drawn = Picture(b);
  for (std::size_t y = 0; y < 20; ++y) EXPECT_EQ(drawn[y], std::string(5, '.') + full[y].substr(0, 10));
}

TEST(DrawMarkers, CopiesSharedPixelsOnlyWhenAMarkerLands) {
  const Bitmap image = Filled(50, 50, 24, kWhite);
  Bitmap copy = image;
  const std::vector<Marker> outside = {{60, 0, 20, 20, kRed}, {-20, 10, 20, 20, kRed}, {10, 10, 1, 1, kRed}};
  DrawMarkers(copy, outside);
  EXPECT_TRUE(copy.SharesPixelsWith(image));
  const Marker inside{10, 10, 20, 20, kRed};
  DrawMarkers(copy, std::span(&inside, 1));
  EXPECT_FALSE(copy.SharesPixelsWith(image));
  EXPECT_EQ(copy.PixelColour(20, 20), kRed);
  EXPECT_EQ(image.PixelColour(20, 20), kWhite);
}

}  // namespace
}  // namespace punctara
