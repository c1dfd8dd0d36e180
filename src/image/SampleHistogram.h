// How many samples of each value a picture holds, channel by channel, and
// the quantiles that the automatic black and white points come from (a
// histogram, so the whole picture is read once and nothing is sorted).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/Bitmap.h"
#include "image/DisplayMapping.h"

namespace punctara {

// The black and white points of a stretch, in the samples' units.
struct SamplePoints {
  std::uint32_t Low = 0;
  std::uint32_t High = 0;
  friend bool operator==(const SamplePoints&, const SamplePoints&) = default;
};

// The 0.1 % and 99.9 % quantiles of the counted values: as many values lie
// below Low as lie above High, a thousandth of all (rounded down) each, so a
// few stray pixels do not decide the range. All zero counts give 0..0.
SamplePoints QuantilePoints(std::span<const std::uint64_t> counts);

class SampleHistogram {
 public:
  SampleHistogram() = default;
  // 16-bit samples, `channels` (1 or 3) interleaved per pixel.
  static SampleHistogram OfSamples(std::span<const std::uint16_t> samples, int channels);
  // The red, green and blue bytes of a 24- or 32-bit bitmap.
  static SampleHistogram OfBitmap(const Bitmap& bitmap);

  bool IsEmpty() const { return counts_.empty(); }
  // 256 or 65536.
  std::uint32_t Levels() const { return levels_; }
  int Channels() const { return channels_; }
  // The counts of the channels shown, values 0..Levels()-1: all channels
  // together, or the one chosen (grey has one for all three).
  std::vector<std::uint64_t> Shown(DisplayChannel channel) const;
  SamplePoints Quantiles(DisplayChannel channel) const { return QuantilePoints(Shown(channel)); }

 private:
  std::uint32_t levels_ = 0;
  int channels_ = 0;
  std::vector<std::uint64_t> counts_;  // channel by channel, Levels() each
};

}  // namespace punctara
