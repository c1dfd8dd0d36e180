// The display mapping made into lookup tables, applied where the picture is
// painted (only the visible part) and to the copy Save image writes, so what
// is saved is what was shown. A picture read from a 16-bit file is mapped
// from its stored samples wherever each screen pixel shows one picture pixel
// (100 % and above, and Save image); views below 100 % show averages of the
// 8-bit picture's pixels and map those through the 8-bit table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/Bitmap.h"
#include "image/DeepSamples.h"
#include "image/DisplayMapping.h"
#include "image/MarkerRaster.h"
#include "image/Zoom.h"

namespace punctara {

// What an 8-bit picture byte stands for in the picture's own units.
struct DisplayUnits {
  // 8-bit pictures: a byte is its own value.
  static DisplayUnits Bytes() { return {}; }
  // A 16-bit picture shown through the stretch of `low` to 0 and `high` to
  // 255: a byte stands for the middle of the values the stretch gives it.
  static DisplayUnits Stretched(std::uint16_t low, std::uint16_t high) { return {true, low, high}; }

  bool Deep = false;
  std::uint16_t Low = 0;
  std::uint16_t High = 0;
  // The largest value in these units: 255 or 65535.
  std::uint32_t Largest() const { return Deep ? 65535 : 255; }
  // The value a byte of the picture stands for.
  std::uint32_t ValueOf(std::uint8_t byte) const;
};

// The shown byte of a value in the picture's units: 0 at or below the black
// point, 255 at or above the white point, and between them
// 255 * t ^ (1 / gamma), t rising linearly from black to white.
std::uint8_t ShownLevel(std::uint32_t value, const DisplayLevels& levels);

class DisplayTable {
 public:
  DisplayTable(const DisplayLevels& levels, DisplayUnits units);
  // For a picture that shows `deep` (which must outlive the table) through
  // `units`.
  DisplayTable(const DisplayLevels& levels, DisplayUnits units, const DeepSamples* deep);

  // What a picture byte becomes.
  std::uint8_t operator[](std::uint8_t byte) const { return table_[byte]; }
  DisplayChannel Channel() const { return channel_; }

  // Maps the 4-byte pixels (blue, green, red, opaque) of frame columns
  // [x0, x1) and rows [y0, y1).
  void ApplyToFrame(const RasterTarget& frame, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                    std::int32_t y1) const;
  // Maps every pixel of a 24- or 32-bit bitmap (which then holds its own
  // pixels): the picture's bitmap, which shows the 16-bit samples when the
  // table has them.
  void ApplyToBitmap(Bitmap& bitmap) const;
  // The picture painted unscaled with its top-left corner at frame point
  // (originX, originY), in frame columns [x0, x1) and rows [y0, y1).
  void ApplyAtActualSize(const RasterTarget& frame, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                         std::int64_t originX, std::int64_t originY) const;
  // Paints frame row `frameRow`'s columns [x0, x1) with picture row
  // `pictureRow` shown unscaled from column originX, mapped as it is copied
  // (one pass over the row instead of a copy and a mapping).
  void PaintRowAtActualSize(std::uint8_t* frameRow, const Bitmap& picture, std::int32_t pictureRow, std::int32_t x0,
                            std::int32_t x1, std::int64_t originX) const;
  // The picture painted through the two axes of a zoomed view.
  void ApplyZoomed(const RasterTarget& frame, const ZoomAxis& columns, const ZoomAxis& rows, std::int32_t x0,
                   std::int32_t x1, std::int32_t y0, std::int32_t y1) const;

 private:
  // One screen row of 4-byte pixels.
  void MapScreenRow(std::uint8_t* pixels, std::size_t count) const;

  std::array<std::uint8_t, 256> table_{};
  std::array<std::array<std::uint32_t, 256>, 3> shifted_{};  // blue, green and red bytes' results in place
  std::array<std::uint32_t, 256> grey_{};                    // a result in all three bytes
  // For 16-bit samples: every value's shown byte, and the samples.
  const DeepSamples* deep_ = nullptr;
  std::vector<std::uint8_t> deepTable_;
  // Frame pixels from the samples of picture pixels (column, row) given per frame pixel.
  template <class ColumnOf, class RowOf>
  void MapDeep(const RasterTarget& frame, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
               ColumnOf columnOf, RowOf rowOf) const;
  DisplayChannel channel_ = DisplayChannel::All;
};

}  // namespace punctara
