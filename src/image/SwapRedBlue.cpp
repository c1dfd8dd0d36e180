// Copies rows of 3-byte pixels with red and blue swapped, fast where the
// processor allows.
//
// A 24-megapixel picture passes through this twice on a TIFF round trip, so
// where the processor has byte shuffles (SSSE3, checked once at run time)
// five pixels are moved per 16-byte shuffle; the rest, and processors
// without it, go a pixel at a time.
#include "image/SwapRedBlue.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PUNCTARA_SHUFFLE_SWAP 1
#endif

namespace punctara {

namespace {

void SwapPixelByPixel(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
  for (std::size_t x = 0; x < pixels; ++x, in += 3, out += 3) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
}

#ifdef PUNCTARA_SHUFFLE_SWAP
// Each step loads and stores 16 bytes but moves only the first 15 (five
// pixels); the 16th byte stored is rewritten by the next step or the tail.
// A step therefore runs only while at least six pixels are left, so that
// the 16 bytes lie inside both rows.
__attribute__((target("ssse3"))) std::size_t SwapByShuffle(const std::uint8_t* in, std::uint8_t* out,
                                                           std::size_t pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  std::size_t done = 0;
  for (; pixels - done >= 6; done += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done * 3), _mm_shuffle_epi8(v, order));
  }
  return done;
}

bool HasShuffle() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

void CopySwappingRedBlue(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
  std::size_t done = 0;
#ifdef PUNCTARA_SHUFFLE_SWAP
  if (pixels >= 6 && HasShuffle()) done = SwapByShuffle(in, out, pixels);
#endif
  SwapPixelByPixel(in + done * 3, out + done * 3, pixels - done);
}

}  // namespace punctara
