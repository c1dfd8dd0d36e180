// The 16-to-8-bit display stretch.
#include "image/SampleStretch.h"

#include "image/SampleHistogram.h"

namespace punctara {

SampleStretch SampleStretch::Of(std::span<const std::uint16_t> samples) {
  if (samples.empty()) return SampleStretch(0, 0);
  // One range over every channel keeps a colour picture's balance.
  const SamplePoints points = SampleHistogram::OfSamples(samples, 1).Quantiles(DisplayChannel::All);
  // Both points index a table of 65536 counts, so the casts lose nothing.
  return SampleStretch(static_cast<std::uint16_t>(points.Low), static_cast<std::uint16_t>(points.High));
}

SampleStretch::SampleStretch(std::uint16_t minimum, std::uint16_t maximum)
    : low_(minimum), high_(maximum), table_(std::make_unique<std::array<std::uint8_t, 65536>>()) {
  auto& t = *table_;
  // Reversed points come here too, so the range divided by below is at least 1.
  if (minimum >= maximum) {
    // Adding 128, half of 257, rounds to nearest: 128 gives 0, 129 gives 1 and 65535 gives 255.
    for (std::uint32_t v = 0; v < 65536; ++v) t[v] = static_cast<std::uint8_t>((v + 128) / 257);
    return;
  }
  const std::uint32_t range = maximum - minimum;
  for (std::uint32_t v = 0; v < 65536; ++v) {
    if (v <= minimum) {
      t[v] = 0;
    } else if (v >= maximum) {
      t[v] = 255;
    } else {
      // Adding half the range rounds: with points 100 and 200, 150 gives (12750 + 50) / 100 = 128.
      // The sum stays below 2^24, so 32 bits suffice.
      t[v] = static_cast<std::uint8_t>(((v - minimum) * 255 + range / 2) / range);
    }
  }
}

}  // namespace punctara
