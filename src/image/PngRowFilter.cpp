// Every filter is computed over the whole row, each in a loop of its own that
// the compiler vectorises (this file is built with -O3 in optimised builds;
// Paeth, whose choices it does not vectorise well, is written out for SSE2,
// which every x86-64 processor has), and then costed. The filters work on each byte and the byte three before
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

#if defined(__x86_64__)
// Sixteen Paeth predictions at once, in 16-bit lanes: the encoder knows every
// neighbour beforehand, so nothing depends on the bytes just filtered.
__m128i PaethPrediction(__m128i a, __m128i b, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  const __m128i pa = abs16(_mm_sub_epi16(b, c));
  const __m128i pb = abs16(_mm_sub_epi16(a, c));
  const __m128i pc = abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
  const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
  const __m128i useC = _mm_cmpgt_epi16(pb, pc);
  const __m128i bc = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, b));
  return _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a));
}
#endif

void PaethRow(const std::uint8_t* __restrict row, const std::uint8_t* __restrict above, std::uint8_t* __restrict out,
              std::size_t n) {
  for (std::size_t i = 0; i < kPixelBytes && i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
  std::size_t i = kPixelBytes;
#if defined(__x86_64__)
  const __m128i zero = _mm_setzero_si128();
  const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  for (; i + 16 <= n; i += 16) {
    const __m128i a = load(row + i - kPixelBytes), b = load(above + i), c = load(above + i - kPixelBytes);
    const __m128i low =
        PaethPrediction(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
    const __m128i high =
        PaethPrediction(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(load(row + i), _mm_packus_epi16(low, high)));
  }
#endif
  for (; i < n; ++i)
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
