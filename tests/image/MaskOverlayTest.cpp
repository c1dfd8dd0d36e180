// Tests of laying a mask over the picture with white transparent.
#include "image/MaskOverlay.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

// Colour keeps red in its low byte, so kNearWhite is one step short of white in red alone, the
// closest an opaque colour can come to the transparent one.
constexpr Colour kGrey = 0x808080, kWhite = 0xFFFFFF, kNearWhite = 0xFFFFFE;  // 0xFEFFFF as red-high

// A bitmap with every pixel of one colour.
Bitmap Solid(std::int32_t w, std::int32_t h, Colour c, int bpp = 24) { return Bitmap::Filled(w, h, bpp, c); }

Picture PictureOf(Bitmap b) {
  Picture p;
  p.Assign(std::move(b));
  return p;
}

// How many pixels differ from the colour, inside and outside the w x h corner.
struct Changed {
  int inside = 0, outside = 0;
};
// The corner is the top-left one. A w and h beyond the bitmap count every pixel as inside, and 0
// and 0 count every pixel as outside.
Changed CountOtherThan(const Bitmap& b, Colour c, std::int32_t w, std::int32_t h) {
  Changed n;
  for (std::int32_t y = 0; y < b.Height(); ++y)
    for (std::int32_t x = 0; x < b.Width(); ++x)
      if (b.PixelColour(x, y) != c) ++(x < w && y < h ? n.inside : n.outside);
  return n;
}

TEST(MaskOverlayTest, OnlyExactWhiteIsTransparentAndNothingIsBlended) {
  Picture picture = PictureOf(Solid(4, 1, kGrey));
  Bitmap mask = Solid(4, 1, kWhite);
  const Colour colours[] = {kWhite, kNearWhite, 0x000000, 0x123456};
  for (int x = 0; x < 4; ++x) {
    std::uint8_t* p = mask.MutableRow(0) + x * 3;
    // Rows hold blue, green, red, while Colour has blue in its top byte, so the bytes go in from
    // the top down: 0x123456 is stored as 12, 34, 56.
    p[0] = static_cast<std::uint8_t>(colours[x] >> 16);
    p[1] = static_cast<std::uint8_t>(colours[x] >> 8);
    p[2] = static_cast<std::uint8_t>(colours[x]);
  }
  OverlayMask(picture, {625, 385}, mask);
  const Bitmap& b = picture.Peek();
  EXPECT_EQ(b.PixelColour(0, 0), kGrey);
  EXPECT_EQ(b.PixelColour(1, 0), kNearWhite);
  EXPECT_EQ(b.PixelColour(2, 0), 0x000000u);
  EXPECT_EQ(b.PixelColour(3, 0), 0x123456u);
}

TEST(MaskOverlayTest, MaskIsClippedToThePicture) {
  const struct {
    const char* name;
    std::int32_t maskW, maskH;
    int changed;
  } cases[] = {{"small mask", 10, 10, 100}, {"large mask", 50, 50, 40 * 30}, {"wide mask", 60, 2, 80}};
  for (const auto& c : cases) {
    Picture picture = PictureOf(Solid(40, 30, kGrey));
    OverlayMask(picture, {40, 30}, Solid(c.maskW, c.maskH, 0x0000FF));
    const Bitmap& b = picture.Peek();
    EXPECT_EQ(b.Width(), 40) << c.name;
    EXPECT_EQ(b.Height(), 30) << c.name;
    const Changed n = CountOtherThan(b, kGrey, c.maskW, c.maskH);
    EXPECT_EQ(n.inside, c.changed) << c.name;
    EXPECT_EQ(n.outside, 0) << c.name;
  }
}

TEST(MaskOverlayTest, EmptyPictureFirstBecomesWhiteAtTheControlSize) {
  Picture picture;
  OverlayMask(picture, {625, 385}, Solid(3, 2, 0x00FF00));
  const Bitmap& b = picture.Peek();
  EXPECT_FALSE(picture.IsEmpty());
  EXPECT_EQ(b.Width(), 625);
  EXPECT_EQ(b.Height(), 385);
  EXPECT_EQ(b.BitsPerPixel(), 32);
  const Changed n = CountOtherThan(b, kWhite, 3, 2);
  EXPECT_EQ(n.inside, 6);
  EXPECT_EQ(n.outside, 0);
  EXPECT_EQ(b.PixelColour(2, 1), 0x00FF00u);
  EXPECT_EQ(b.Row(1)[2 * 4 + 3], 0);  // the unused fourth byte stays 0

  // A mask without pixels still turns an empty picture white. With a 0 x 0 corner all 20 pixels
  // count as outside, so the zero below covers the whole picture.
  Picture withEmptyMask;
  OverlayMask(withEmptyMask, {5, 4}, Bitmap());
  EXPECT_EQ(withEmptyMask.Peek().Width(), 5);
  EXPECT_EQ(CountOtherThan(withEmptyMask.Peek(), kWhite, 0, 0).outside, 0);
}

TEST(MaskOverlayTest, ZeroSizedPictureOrMaskDrawsNothing) {
  Picture zero;
  // A 0 x 0 bitmap is not the same as having no bitmap: this picture must stay 0 x 0 and not grow
  // to the control size as an empty one does.
  zero.EnsureBitmap();  // the status read-out made it a 0 x 0 bitmap
  OverlayMask(zero, {625, 385}, Solid(3, 3, 0));
  EXPECT_TRUE(zero.Peek().IsEmpty());

  Picture picture = PictureOf(Solid(4, 4, kGrey));
  // This copy shares the picture's pixels until one of the two is written, so sharing after the
  // call proves that nothing was even opened for writing.
  const Bitmap before = picture.Peek();
  OverlayMask(picture, {4, 4}, Bitmap());
  EXPECT_TRUE(picture.Peek().SharesPixelsWith(before));
}

TEST(MaskOverlayTest, CopiesSharingThePixelsAreNotChanged) {
  Picture picture = PictureOf(Solid(4, 4, kGrey));
  const Bitmap saved = picture.Peek();
  // The picture must part from the saved copy before the first write. Pixel (1, 1) is the last one
  // the 2 x 2 mask covers, so it turns black in the picture and stays grey in the copy.
  OverlayMask(picture, {4, 4}, Solid(2, 2, 0));
  EXPECT_EQ(picture.Peek().PixelColour(1, 1), 0u);
  EXPECT_EQ(saved.PixelColour(1, 1), kGrey);
}

}  // namespace
}  // namespace punctara
