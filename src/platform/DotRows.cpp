/*
 * Copies, blends and adds rows of 32-bit ARGB dots, and prefetches them. With SSE2 each row
 * function takes four dots at a time and k carries on into a plain loop for the rest; without it
 * the plain loop does the whole row. Both paths hold the same formula, so a change to one needs
 * the same change in the other, or the last dots of a row would look different.
 */
#include "platform/DotRows.h"

#include "platform/QuadRaster.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::detail {

void PrefetchDots(const uint32_t* dots, int n) {
#if defined(__SSE2__)
    constexpr int kLine = 64 / sizeof(uint32_t), kMost = 1024 / sizeof(uint32_t);
    // One hint per 64-byte line, or 16 dots, and none past the first 256 dots: n = 40 touches dots
    // 0, 16 and 32. No dot is changed.
    const int most = std::min(n, kMost);
    for (int k = 0; k < most; k += kLine) _mm_prefetch(reinterpret_cast<const char*>(dots + k), _MM_HINT_T0);
#else
    (void)dots;
    (void)n;
#endif
}

void CopyRow(uint32_t* dst, const uint32_t* src, int n, bool keepAlpha) {
    // A negative n would turn into a huge size for memcpy.
    if (n <= 0) return;
    if (keepAlpha) {
        std::memcpy(dst, src, sizeof(uint32_t) * static_cast<size_t>(n));
        return;
    }
    int k = 0;
#if defined(__SSE2__)
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    for (; k + 4 <= n; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                         _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k)), rgb));
#endif
    for (; k < n; ++k) dst[k] = src[k] & 0x00FFFFFFu;
}

// Each colour becomes (s * a >> 8) + (b * (255 - a) >> 8): s = 200, a = 128 and b = 100 give 100 +
// 49 = 149. Shifting instead of dividing by 255 loses a little, and even 255 * 255 >> 8 is 254, so
// alpha 255 is copied and alpha 0 skipped rather than computed.
void BlendRow(uint32_t* dst, const uint32_t* src, int n) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(255);
    const __m128i alphaByte = _mm_set1_epi64x(0x00FF000000000000ll); // the alpha byte's weight of s
    const __m128i inverse = _mm_set1_epi16(0x00FF);
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i none = _mm_cmpeq_epi32(a, zero);
        // All four texels are clear, so the target is not even read.
        if (_mm_movemask_epi8(none) == 0xFFFF) continue;
        const __m128i full = _mm_cmpeq_epi32(a, opaque);
        __m128i* at = reinterpret_cast<__m128i*>(dst + k);
        const __m128i b = _mm_loadu_si128(at);
        // Each texel's alpha in the four 16-bit lanes of its bytes.
        const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
        auto weigh = [&](__m128i sw, __m128i bw, __m128i aw) {
            // Alpha is at most 255, so the OR makes the weight of the alpha lane exactly 255 while
            // the colour lanes keep a. The XOR below yields 255 - a in every lane.
            const __m128i fromS = _mm_srli_epi16(_mm_mullo_epi16(sw, _mm_or_si128(aw, alphaByte)), 8);
            const __m128i fromB = _mm_srli_epi16(_mm_mullo_epi16(bw, _mm_xor_si128(aw, inverse)), 8);
            return _mm_add_epi16(fromS, fromB);
        };
        __m128i r = _mm_packus_epi16(weigh(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(b, zero), aLo),
                                     weigh(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(b, zero), aHi));
        // Puts opaque texels back as they were, and the next line does the same for the target
        // under clear ones, as the plain loop does.
        r = _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, r));
        r = _mm_or_si128(_mm_and_si128(none, b), _mm_andnot_si128(none, r));
        _mm_storeu_si128(at, r);
    }
#endif
    for (; k < n; ++k) {
        const uint32_t s = src[k], a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
            dst[k] = s;
            continue;
        }
        const uint32_t b = dst[k];
        // Alpha uses the same shifts with 255 as the source value: a = 128 over an opaque dot
        // gives 127 + 126 = 253.
        uint32_t out = (((a * 255u) >> 8) + (((b >> 24) * (255u - a)) >> 8)) << 24;
        for (int shift : {0, 8, 16})
            out |= (((((s >> shift) & 0xFFu) * a) >> 8) + ((((b >> shift) & 0xFFu) * (255u - a)) >> 8)) << shift;
        dst[k] = out;
    }
}

void AddRow(uint32_t* dst, const uint32_t* src, int n, bool keepAlpha) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    // The source's top byte is masked off before adding, so the sum still holds the target's
    // alpha; this mask then keeps or clears it. Colours stop at 255, so 200 + 100 gives 255.
    const __m128i kept = keepAlpha ? _mm_set1_epi32(-1) : rgb;
    for (; k + 4 <= n; k += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(dst + k);
        const __m128i add = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k)), rgb);
        _mm_storeu_si128(at, _mm_and_si128(_mm_adds_epu8(_mm_loadu_si128(at), add), kept));
    }
#endif
    for (; k < n; ++k) {
        const uint32_t p = src[k], q = dst[k];
        const uint32_t r = std::min(255u, ((q >> 16) & 0xFFu) + ((p >> 16) & 0xFFu));
        const uint32_t g = std::min(255u, ((q >> 8) & 0xFFu) + ((p >> 8) & 0xFFu));
        const uint32_t b = std::min(255u, (q & 0xFFu) + (p & 0xFFu));
        dst[k] = (keepAlpha ? q & 0xFF000000u : 0u) | (r << 16) | (g << 8) | b;
    }
}

void AddModulatedRow(uint32_t* dst, const uint32_t* src, int n, uint32_t colour, bool keepAlpha) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The colour's four bytes widened to 16 bits, twice over, to match two unpacked texels.
    const __m128i mod = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    const __m128i kept = keepAlpha ? _mm_set1_epi32(-1) : rgb;
    // A texel whose alpha times the colour's is below 255 adds nothing (its
    // modulated alpha rounds down to 0): four such, as around a soft glow,
    // only get the target's top byte written as the others do.
    const uint32_t colourAlpha = colour >> 24;
    // The smallest texel alpha whose product with the colour's alpha reaches 255, that is 255 /
    // colourAlpha rounded up. For 128 it is 2, as 1 * 128 falls short and 2 * 128 = 256 does not.
    // A colour alpha of 0 gives 256, above any texel's alpha, so all are skipped.
    const __m128i faint = _mm_set1_epi32(colourAlpha ? static_cast<int>((255 + colourAlpha - 1) / colourAlpha) : 256);
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        if (_mm_movemask_epi8(_mm_cmplt_epi32(_mm_srli_epi32(s, 24), faint)) == 0xFFFF) {
            if (!keepAlpha) {
                __m128i* at = reinterpret_cast<__m128i*>(dst + k);
                _mm_storeu_si128(at, _mm_and_si128(_mm_loadu_si128(at), rgb));
            }
            continue;
        }
        // Each texel's bytes times the colour's, then times its modulated alpha.
        const __m128i lo = MulDiv255Lanes(_mm_unpacklo_epi8(s, zero), mod);
        const __m128i hi = MulDiv255Lanes(_mm_unpackhi_epi8(s, zero), mod);
        const __m128i add = _mm_and_si128(
            _mm_packus_epi16(MulDiv255Lanes(lo, AlphaLanes(lo)), MulDiv255Lanes(hi, AlphaLanes(hi))), rgb);
        __m128i* at = reinterpret_cast<__m128i*>(dst + k);
        _mm_storeu_si128(at, _mm_and_si128(_mm_adds_epu8(_mm_loadu_si128(at), add), kept));
    }
#endif
    for (; k < n; ++k) {
        const uint32_t t = src[k], q = dst[k];
        // The modulated alpha weighs each modulated colour before it is added; it never reaches
        // the target's own top byte.
        const uint32_t a = MulDiv255(t >> 24, colour >> 24);
        uint32_t out = keepAlpha ? q & 0xFF000000u : 0u;
        for (int shift : {0, 8, 16}) {
            const uint32_t c = MulDiv255(MulDiv255((t >> shift) & 0xFFu, (colour >> shift) & 0xFFu), a);
            out |= std::min(255u, ((q >> shift) & 0xFFu) + c) << shift;
        }
        dst[k] = out;
    }
}

} // namespace plat::detail
