// The one marker rasteriser, shared by the screen and by saved bitmaps so both
// agree pixel for pixel.
//
// Shape. A marker of size s owns the s x s square whose top-left pixel is
// (left, top). Its circle is inscribed in the rectangle left 1, top 1, right s,
// bottom s of that square (right and bottom edges excluded), so its diameter is
// d = s - 1 pixels. Pixel (i, j) of the square, whose centre is (i + 0.5,
// j + 0.5), is painted when that centre lies inside or on the circle:
//     (2i + 1 - (s + 1))^2 + (2j + 1 - (s + 1))^2 <= d^2.
// It takes the fill colour when its centre also lies inside or on the circle
// inscribed in the rectangle shrunk by 2 on every side (diameter d - 4), and
// black otherwise: the outline is the band 2 pixels wide inside the boundary.
// Nothing is anti-aliased; the corners outside the circle are left untouched.
// Sizes of 1 or less (an empty rectangle, or no square at all) draw nothing;
// sizes 2 to 5 have no fill, only outline.
//
// The contrast style (MarkerLook) adds a white ring one pixel wide just
// outside the circle, so a marker shows on black as on white, and keeps the
// fill colour at sizes 2 to 5: there the outline is 1 pixel wide (sizes 4 and
// 5) or left out (sizes 2 and 3, whose circle is one pixel or two across).
// The rings are drawn first, beneath every marker, so a ring never covers a
// part of another marker; the markers then follow in table order as always.
//
// Cost. Every row of the circle is one run of painted pixels, split into
// outline, fill, outline; the runs are found per row in O(1) (an integer
// square root), and only the rows and columns that fall inside the target are
// visited, so any 32-bit size costs no more than the clipped area. The runs of
// the last size used are cached, since all markers share one size. Common
// sizes are also kept as ready-made sprites per colour, so a row of a marker
// is one copy.
//
// Many markers at once are drawn band by band over the target, so the writes
// stay in the processor's cache on a large picture, and within a band from the
// highest table position down, painting only pixels that no higher marker has
// painted yet (a bit per pixel records them). The result is the same as
// drawing in table order, but each pixel is written once, and a band that is
// fully painted stops early, which keeps thousands of stacked markers cheap.
//
// A view reduced by a whole factor draws a contrast marker and its ring in
// one go from a sprite that holds both, in table order, a ring pixel only
// where no marker has painted (a byte per pixel records them): as the rings
// are all one colour, that is the picture of every ring beneath every marker.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "image/MarkerLook.h"
#include "image/Zoom.h"
#include "model/MarkerTable.h"

namespace punctara {

// Pixel rows to paint into: 1 byte per pixel (palette index), 3 (blue, green,
// red) or 4 (blue, green, red, fourth byte).
struct RasterTarget {
  std::uint8_t* Pixels = nullptr;  // first byte of row 0
  std::ptrdiff_t Stride = 0;       // bytes from one row to the next
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  int BytesPerPixel = 4;
};

// The bytes of one pixel value in a target's format.
struct PixelValue {
  std::array<std::uint8_t, 4> Bytes{};
};

// A colour (0x00BBGGRR) as 3 or 4 bytes; the fourth byte is given separately
// (0 in bitmaps, 0xFF for an opaque screen buffer).
PixelValue EncodeColour(Colour colour, int bytesPerPixel, std::uint8_t fourthByte = 0);

// The painted pixels of one row of a marker's square, as columns relative to
// the square: [OuterLeft, OuterRight) is painted, [InnerLeft, InnerRight) of it
// takes the fill colour (empty when InnerLeft >= InnerRight).
struct CircleRow {
  std::int64_t OuterLeft = 0;
  std::int64_t OuterRight = 0;
  std::int64_t InnerLeft = 0;
  std::int64_t InnerRight = 0;
};

class MarkerRaster {
 public:
  // Row y (0-based, relative to the square) of a marker of the given size.
  static CircleRow Row(std::int32_t size, std::int64_t y);
  // The same in a style: the contrast style's small markers keep a fill.
  static CircleRow Row(std::int32_t size, std::int64_t y, MarkerStyle style);

  // Draws one marker whose square's top-left corner lies at (left, top) of the
  // target, clipped to the target.
  void Draw(const RasterTarget& target, std::int64_t left, std::int64_t top, std::int32_t size, const PixelValue& fill,
            const PixelValue& outline);

  // Draws markers in table order (a later marker covers an earlier one), each
  // square moved by (offsetX, offsetY); fillOf gives a fill colour's pixel value.
  // In the contrast style fillOf also gives the ring's value, for kContrastRingColour.
  void DrawAll(const RasterTarget& target, std::span<const Marker> markers, std::int64_t offsetX, std::int64_t offsetY,
               const std::function<PixelValue(Colour)>& fillOf, const PixelValue& outline,
               MarkerStyle style = MarkerStyle::Standard);

  // Draws markers as a zoomed view shows them: target pixel (x, y) takes what
  // DrawAll paints at image pixel (columns.ImageAt(x), rows.ImageAt(y)), so
  // each image-space row of a circle is mapped to the screen, replicated when
  // the zoom enlarges and sampled when it reduces.
  void DrawAllZoomed(const RasterTarget& target, std::span<const Marker> markers, const ZoomAxis& columns,
                     const ZoomAxis& rows, const std::function<PixelValue(Colour)>& fillOf, const PixelValue& outline,
                     MarkerStyle style = MarkerStyle::Standard);

 private:
  // Sizes up to this are cached as a table of rows; larger ones are computed
  // row by row, for the visible rows only.
  static constexpr std::int32_t kCachedSizeLimit = 4096;
  // Sizes up to this are drawn from sprites (at most 256 KB each).
  static constexpr std::int32_t kSpriteLimit = 256;
  static constexpr std::size_t kSpriteSlots = 8;

  struct Sprite {
    std::uint64_t Shape = 0;           // size and bytes per pixel
    std::uint64_t Colours = 0;         // fill and outline pixel values
    std::vector<std::uint8_t> Pixels;  // size rows of size pixels
  };

  const CircleRow* RowsFor(std::int32_t size);
  // The contrast style's rings are drawn before every marker, and each
  // marker then covers all of its ring but the pixels outside its own
  // circle: a ring paints those alone. Row y of a ring of `size` leaves
  // [Left, Right) of its square unpainted (empty where its marker has no row).
  struct Hole {
    std::int64_t Left = 0;
    std::int64_t Right = 0;
  };
  Hole HoleOf(std::int32_t size, std::int64_t y);
  // Calls paint(a, b) for the runs of [x0, x1) (target columns of row y of a
  // square at column `left`) that the marker or ring being drawn paints.
  template <class PaintRun>
  void EachPaintedRun(std::int32_t size, std::int64_t y, std::int64_t left, std::int64_t x0, std::int64_t x1,
                      PaintRun paint) {
    if (!hollow_) {
      paint(x0, x1);
      return;
    }
    const Hole h = HoleOf(size, y);
    if (h.Left >= h.Right) {
      paint(x0, x1);
      return;
    }
    if (x0 < std::min(x1, left + h.Left)) paint(x0, std::min(x1, left + h.Left));
    if (std::max(x0, left + h.Right) < x1) paint(std::max(x0, left + h.Right), x1);
  }
  // The contrast style's rings: each marker's square grown by one pixel on
  // every side, all in kContrastRingColour (a marker that cannot grow within
  // 32 bits, or draws nothing, has none).
  std::span<const Marker> RingsOf(std::span<const Marker> markers);
  // The markers that draw anything and pass isNear, in table order (held
  // until the next call).
  template <class IsNear>
  std::span<const Marker> MarkersNear(std::span<const Marker> markers, IsNear isNear);
  void DrawAllInStyle(const RasterTarget& target, std::span<const Marker> markers, std::int64_t offsetX,
                      std::int64_t offsetY, const std::function<PixelValue(Colour)>& fillOf, const PixelValue& outline);
  void DrawAllZoomedInStyle(const RasterTarget& target, std::span<const Marker> markers, const ZoomAxis& columns,
                            const ZoomAxis& rows, const std::function<PixelValue(Colour)>& fillOf,
                            const PixelValue& outline);
  // Paints one marker; with a cover (one bit per target pixel, wordsPerRow
  // 64-bit words a row) only pixels whose bit is clear, setting their bits.
  // Returns how many pixels it painted when it has a cover.
  std::int64_t Paint(const RasterTarget& target, std::int64_t left, std::int64_t top, std::int32_t size,
                     const PixelValue& fill, const PixelValue& outline, std::uint64_t* cover, std::size_t wordsPerRow);
  // A marker of a zoomed view: `top` and `left` are its square's corner in
  // image pixels; band row 0 is target row bandTop.
  std::int64_t PaintZoomed(const RasterTarget& band, std::int64_t bandTop, std::int64_t left, std::int64_t top,
                           std::int32_t size, const ZoomAxis& columns, const ZoomAxis& rows, const PixelValue& fill,
                           const PixelValue& outline, std::uint64_t* cover, std::size_t wordsPerRow);
  const Sprite& SpriteFor(std::int32_t size, int bytesPerPixel, const PixelValue& fill, const PixelValue& outline);

  // A marker of a view reduced to 1 / Step shows every Step-th pixel of its
  // circle in both directions, starting at offsets (ox, oy) in 1 .. Step
  // that depend only on where its square meets the sampling grid: Step x Step
  // small pictures of 4-byte pixels, one per pair of offsets, made once.
  //
  // A ringed sprite holds a contrast marker and its ring together, over the
  // ring's square (the marker's grown by a pixel on every side).
  struct PhaseSprite {
    std::int32_t Size = 0;
    std::int64_t Step = 0;
    MarkerStyle Style = MarkerStyle::Standard;
    bool Hollow = false;
    bool Ringed = false;
    std::uint64_t Colours = 0;
    std::uint32_t RingColour = 0;
    std::vector<std::size_t> Start;     // per phase (oy - 1) * Step + (ox - 1): its first pixel
    std::vector<std::int64_t> Columns;  // per phase: pixels in a row
    std::vector<std::uint32_t> Pixels;
    // 0 where the circle leaves the target as it is; in a ringed sprite
    // kMarkerPixel or kRingPixel elsewhere.
    std::vector<std::uint8_t> Painted;
    std::vector<std::uint8_t> Paints;  // per phase: 0 when it paints no pixel at all (a ring's hole)
  };
  static constexpr std::uint8_t kMarkerPixel = 2;
  static constexpr std::uint8_t kRingPixel = 1;
  // Whether the phase sprites of a square of this size are small enough to
  // be worth making.
  static bool PhaseSpriteFits(std::int64_t square, std::int64_t step);
  // Keeps only the few most recently made phase sprites.
  void DropOldPhaseSprites();
  // Null when the pictures would be too large to be worth making. What it
  // returns stays valid until the next DrawAllZoomed. With a ring it is the
  // ringed sprite of a marker of `size`.
  const PhaseSprite* PhaseSpriteFor(std::int32_t size, std::int64_t step, const PixelValue& fill,
                                    const PixelValue& outline, const PixelValue* ring = nullptr);
  // Paints the target rows [firstRow, endRow) and columns [firstColumn,
  // endColumn) of a marker of a reduced view from its phase sprite.
  static void PaintPhaseSprite(const RasterTarget& band, std::int64_t bandTop, const PhaseSprite& sprite,
                               std::int64_t left, std::int64_t top, std::int64_t firstRow, std::int64_t endRow,
                               std::int64_t firstColumn, std::int64_t endColumn, const ZoomAxis& columns,
                               const ZoomAxis& rows);
  // The same from a ringed sprite whose square's corner is (left, top);
  // `covered` (a byte per target pixel, rows of target.Width) records the
  // pixels a marker painted, which no ring may paint over.
  static void PaintRingedSprite(const RasterTarget& target, const PhaseSprite& sprite, std::int64_t left,
                                std::int64_t top, std::int64_t firstRow, std::int64_t endRow, std::int64_t firstColumn,
                                std::int64_t endColumn, const ZoomAxis& columns, const ZoomAxis& rows,
                                std::uint8_t* covered);
  // A view reduced by a whole factor (1/2, 1/3, ... 1/8), where markers are
  // a few pixels each, drawn straight in table order from phase sprites.
  // False when the markers pile up too much for that; nothing is drawn then.
  bool DrawReduced(const RasterTarget& target, std::span<const Marker> markers, const ZoomAxis& columns,
                   const ZoomAxis& rows, const std::function<PixelValue(Colour)>& fillOf, const PixelValue& outline);
  // The same for the contrast style, in one pass over the markers in view:
  // each with its ring from one ringed sprite, the ring only on pixels no
  // marker has painted. False, with nothing drawn, where the markers pile up
  // or are too large for sprites.
  bool DrawReducedRinged(const RasterTarget& target, std::span<const Marker> markers, const ZoomAxis& columns,
                         const ZoomAxis& rows, const std::function<PixelValue(Colour)>& fillOf,
                         const PixelValue& outline, const PixelValue& ring);

  MarkerStyle style_ = MarkerStyle::Standard;  // of the markers being drawn
  bool hollow_ = false;                        // rings are being drawn
  std::int32_t holeSize_ = 0;                  // the ring size holeRows_ are for
  std::vector<CircleRow> holeRows_;
  std::int32_t cachedSize_ = 0;
  MarkerStyle cachedStyle_ = MarkerStyle::Standard;
  std::vector<Marker> rings_;
  std::vector<Marker> near_;
  std::vector<CircleRow> cachedRows_;
  std::vector<Sprite> sprites_;
  std::vector<std::unique_ptr<PhaseSprite>> phaseSprites_;  // the most recently made last
  std::size_t nextSlot_ = 0;
  std::size_t lastSprite_ = 0;
  // A marker sorted into the bands it meets, so drawing a band reads its
  // entries in sequence: its square's corner (moved into the target, or in
  // image pixels when zoomed), and the target rectangle its painted pixels
  // lie in, clipped to the target.
  struct BandEntry {
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int32_t Size = 0;
    Colour Fill = 0;
    std::int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  };
  // Sorts the markers that `place` puts on the target into bands and draws
  // each band with `paint`, in table order or top-down with a cover.
  // spanOf(size) bounds how many target pixels a square of that size spans.
  template <class SpanOf, class Place, class PaintEntry>
  void DrawBanded(const RasterTarget& target, std::span<const Marker> markers,
                  const std::function<PixelValue(Colour)>& fillOf, SpanOf spanOf, Place place, PaintEntry paint);

  // Reused between calls of DrawAll.
  std::vector<BandEntry> placed_;
  std::vector<std::uint32_t> bandStart_;
  std::vector<BandEntry> bandEntries_;
  std::vector<std::uint64_t> cover_;
  std::vector<std::uint8_t> covered_;  // DrawReducedRinged's record of marker pixels
};

}  // namespace punctara
