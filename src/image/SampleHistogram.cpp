// Counting sample values and finding the quantiles.
#include "image/SampleHistogram.h"

#include <algorithm>

namespace punctara {

namespace {

// Pixels go to kLanes separate tables in turn and the tables are added up at
// the end: neighbouring pixels of a flat background would otherwise wait on
// each other's increment of the same counter.
constexpr std::size_t kLanes = 4;

}  // namespace

SamplePoints QuantilePoints(std::span<const std::uint64_t> counts) {
  std::uint64_t total = 0;
  for (const std::uint64_t c : counts) total += c;
  if (total == 0) return {};
  const std::uint64_t outside = total / 1000;
  // The values at ranks `outside` and total - 1 - outside, counted from 0.
  SamplePoints points;
  std::uint64_t seen = 0;
  bool low = false;
  for (std::size_t v = 0; v < counts.size(); ++v) {
    seen += counts[v];
    if (!low && seen > outside) {
      points.Low = static_cast<std::uint32_t>(v);
      low = true;
    }
    if (seen > total - 1 - outside) {
      points.High = static_cast<std::uint32_t>(v);
      break;
    }
  }
  return points;
}

SampleHistogram SampleHistogram::OfSamples(std::span<const std::uint16_t> samples, int channels) {
  SampleHistogram h;
  h.levels_ = 65536;
  h.channels_ = channels == 3 ? 3 : 1;
  const std::size_t c = static_cast<std::size_t>(h.channels_);
  std::vector<std::uint32_t> lanes(kLanes * c * 65536);
  const std::size_t pixels = samples.size() / c;
  const std::uint16_t* s = samples.data();
  // 32-bit lane counters hold up to 4 G samples each; longer runs are folded in pieces.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  h.counts_.assign(c * 65536, 0);
  for (std::size_t start = 0; start < pixels; start += kPiece) {
    const std::size_t end = std::min(pixels, start + kPiece);
    if (c == 1) {
      std::uint32_t* l0 = lanes.data();
      std::uint32_t* l1 = l0 + 65536;
      std::uint32_t* l2 = l1 + 65536;
      std::uint32_t* l3 = l2 + 65536;
      std::size_t i = start;
      for (; i + 4 <= end; i += 4) {
        ++l0[s[i]];
        ++l1[s[i + 1]];
        ++l2[s[i + 2]];
        ++l3[s[i + 3]];
      }
      for (; i < end; ++i) ++l0[s[i]];
    } else {
      for (std::size_t i = start; i < end; ++i) {
        std::uint32_t* lane = lanes.data() + (i % kLanes) * 3 * 65536;
        const std::uint16_t* p = s + i * 3;
        ++lane[p[0]];
        ++lane[65536 + p[1]];
        ++lane[2 * 65536 + p[2]];
      }
    }
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      std::uint32_t* l = lanes.data() + lane * c * 65536;
      for (std::size_t v = 0; v < c * 65536; ++v) {
        h.counts_[v] += l[v];
        l[v] = 0;
      }
    }
  }
  return h;
}

SampleHistogram SampleHistogram::OfBitmap(const Bitmap& bitmap) {
  SampleHistogram h;
  h.levels_ = 256;
  h.channels_ = 3;
  h.counts_.assign(3 * 256, 0);
  const int bits = bitmap.BitsPerPixel();
  if (bitmap.IsEmpty() || (bits != 24 && bits != 32)) return h;
  const std::size_t step = bits == 24 ? 3 : 4;
  std::vector<std::uint32_t> lanes(kLanes * 3 * 256);
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* p = bitmap.Row(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x, p += step) {
      // Stored blue, green, red; counted red, green, blue.
      std::uint32_t* lane = lanes.data() + static_cast<std::size_t>(x % 4) * 3 * 256;
      ++lane[p[2]];
      ++lane[256 + p[1]];
      ++lane[512 + p[0]];
    }
    // A row holds far fewer than 4 G pixels, so folding once per 4096 rows is safe.
    if ((y & 4095) == 4095 || y == bitmap.Height() - 1) {
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        std::uint32_t* l = lanes.data() + lane * 3 * 256;
        for (std::size_t v = 0; v < 3 * 256; ++v) {
          h.counts_[v] += l[v];
          l[v] = 0;
        }
      }
    }
  }
  return h;
}

std::vector<std::uint64_t> SampleHistogram::Shown(DisplayChannel channel) const {
  std::vector<std::uint64_t> shown(levels_, 0);
  if (counts_.empty()) return shown;
  const auto add = [&](int c) {
    const std::uint64_t* from = counts_.data() + static_cast<std::size_t>(c) * levels_;
    for (std::uint32_t v = 0; v < levels_; ++v) shown[v] += from[v];
  };
  if (channels_ == 1) {
    add(0);
  } else if (channel == DisplayChannel::All) {
    add(0);
    add(1);
    add(2);
  } else {
    add(static_cast<int>(channel) - 1);
  }
  return shown;
}

}  // namespace punctara
