// The 16-bit samples of a picture read from a 16-bit file, kept beside the
// 8-bit picture that everything else draws, reads and saves: the readout
// shows these stored values, and the display mapping's points are in their
// units.
#pragma once

#include <cstdint>
#include <span>

#include "common/MemoryBudget.h"
#include "image/Orientation.h"

namespace punctara {

struct DeepSamples {
  // As stored in the file, before any turn the file asks for.
  std::int32_t StoredWidth = 0;
  std::int32_t StoredHeight = 0;
  int Channels = 1;  // 1: grey; 3: red, green, blue
  Orientation Turn = Orientation::TopLeft;
  ZeroedArray<std::uint16_t> Samples;  // StoredWidth x StoredHeight x Channels, rows top-down
  // The stretch the 8-bit picture shows: Low to 0, High to 255 (see SampleStretch).
  std::uint16_t StretchLow = 0;
  std::uint16_t StretchHigh = 0;

  bool IsEmpty() const { return Samples == nullptr || StoredWidth <= 0 || StoredHeight <= 0; }
  std::span<const std::uint16_t> All() const;
  // Whether the picture point (x, y), as shown, is inside.
  bool Contains(std::int64_t x, std::int64_t y) const;
  // The samples of the picture point (x, y), as shown: red, green and blue
  // (three times the grey value for grey). The point must be inside.
  void At(std::int64_t x, std::int64_t y, std::uint16_t (&rgb)[3]) const;
};

}  // namespace punctara
