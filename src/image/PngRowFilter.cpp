// Every filter is computed over the whole row, each in a loop of its own that
// the compiler vectorises (this file is built with -O3 in optimised builds),
// and then costed. The filters work on each byte and the byte three before
// it, so they give the same bytes, in the same order of pixels, on
// blue-green-red as on red-green-blue: the rows are filtered as they lie and
// the chosen one is reordered into the output.
#include "image/PngRowFilter.h"

#include <algorithm>
#include <cstdlib>

#include "image/SwapRedBlue.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace punctara {

namespace {

constexpr std::size_t kPixelBytes = 3;

// What a filtered byte costs: its magnitude read as signed.
inline std::uint64_t Cost(std::uint8_t v) { return v < 128 ? v : 256u - v; }

// The cost of a row. A byte's cost is also the distance of v + 128 from 128,
// which SSE2 sums sixteen bytes at a time.
std::uint64_t CostOf(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t total = 0;
  std::size_t i = 0;
#if defined(__x86_64__)
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  __m128i sums = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_xor_si128(v, flip), flip));
  }
  total = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
  for (; i < n; ++i) total += Cost(bytes[i]);
  return total;
}

// The neighbour (left a, above b, above-left c) nearest to a + b - c.
inline int Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

void Sub(const std::uint8_t* __restrict row, std::uint8_t* __restrict out, std::size_t n) {
  for (std::size_t i = 0; i < kPixelBytes; ++i) out[i] = row[i];
  for (std::size_t i = kPixelBytes; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - row[i - kPixelBytes]);
}

void Up(const std::uint8_t* __restrict row, const std::uint8_t* __restrict above, std::uint8_t* __restrict out,
        std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
}

void Average(const std::uint8_t* __restrict row, const std::uint8_t* __restrict above, std::uint8_t* __restrict out,
             std::size_t n) {
  for (std::size_t i = 0; i < kPixelBytes; ++i) out[i] = static_cast<std::uint8_t>(row[i] - (above[i] >> 1));
  for (std::size_t i = kPixelBytes; i < n; ++i)
    out[i] = static_cast<std::uint8_t>(row[i] - ((row[i - kPixelBytes] + above[i]) >> 1));
}

void PaethRow(const std::uint8_t* __restrict row, const std::uint8_t* __restrict above, std::uint8_t* __restrict out,
              std::size_t n) {
  for (std::size_t i = 0; i < kPixelBytes; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
  for (std::size_t i = kPixelBytes; i < n; ++i)
    out[i] = static_cast<std::uint8_t>(row[i] - Paeth(row[i - kPixelBytes], above[i], above[i - kPixelBytes]));
}

}  // namespace

PngRowFilter::PngRowFilter(std::size_t pixels)
    : bytes_(pixels * kPixelBytes), zeros_(bytes_, 0), candidates_(4 * bytes_) {}

void PngRowFilter::Filter(const std::uint8_t* row, const std::uint8_t* above, std::uint8_t* out) {
  const std::size_t n = bytes_;
  if (above == nullptr) above = zeros_.data();
  std::uint8_t* const sub = candidates_.data();
  std::uint8_t* const up = sub + n;
  std::uint8_t* const average = up + n;
  std::uint8_t* const paeth = average + n;
  Sub(row, sub, n);
  Up(row, above, up, n);
  Average(row, above, average, n);
  PaethRow(row, above, paeth, n);
  const std::uint8_t* const rows[5] = {row, sub, up, average, paeth};
  int best = 0;
  std::uint64_t bestCost = CostOf(row, n);
  for (int type = 1; type < 5; ++type) {
    const std::uint64_t cost = CostOf(rows[type], n);
    if (cost < bestCost) best = type, bestCost = cost;
  }
  out[0] = static_cast<std::uint8_t>(best);
  CopySwappingRedBlue(rows[best], out + 1, n / kPixelBytes);
}

}  // namespace punctara
