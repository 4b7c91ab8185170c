#include "io/PngUnfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__)
#include <smmintrin.h>
#endif
#endif

#include "base/CpuClones.h"

namespace {

// The Paeth predictor: of left, above and upper left, the one nearest to
// left + above - upper left, ties going to left, then above.
inline uint8_t paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

ORTLAN_CPU_CLONES("avx2", "default")
void up(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t length)
{
    for (int64_t i = 0; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + above[i]);
}

// The scalar loops, from byte `from` on (at least `bpp`: the first pixel
// has no left neighbour and is done by the callers).
void sub(uint8_t* row, int64_t from, int64_t length, int bpp)
{
    for (int64_t i = from; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
}

void average(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t from, int64_t length, int bpp)
{
    for (int64_t i = from; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + ((row[i - bpp] + above[i]) >> 1));
}

void paethRow(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t from, int64_t length, int bpp)
{
    for (int64_t i = from; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + paeth(row[i - bpp], above[i], above[i - bpp]));
}

#if defined(__SSE2__)
// Pixels of 3 or 4 bytes, one pixel at a time in the lanes of a vector:
// each byte depends on the same byte of the pixel before, so the work goes
// across a pixel's bytes rather than along the row. Each step loads 4 bytes
// and stores the pixel's own: a 3-byte pixel's fourth lane (the next pixel's
// first byte) is never stored, and no load overlaps the store before it.
// The last pixel is left to the scalar loops.
inline __m128i load4(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <int Bpp>
inline void storePixel(uint8_t* p, __m128i v)
{
    const auto bits = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    if constexpr (Bpp == 4) {
        std::memcpy(p, &bits, 4);
    } else {
        const auto low = static_cast<uint16_t>(bits);
        std::memcpy(p, &low, 2);
        p[2] = static_cast<uint8_t>(bits >> 16);
    }
}

// Each returns where the scalar loop takes over.
template <int Bpp>
int64_t subPixels(uint8_t* row, int64_t length)
{
    __m128i left = _mm_setzero_si128();
    int64_t i = 0;
    for (; i + 4 <= length; i += Bpp) {
        left = _mm_add_epi8(load4(row + i), left);
        storePixel<Bpp>(row + i, left);
    }
    return i;
}

template <int Bpp>
int64_t averagePixels(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t length)
{
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    int64_t i = 0;
    for (; i + 4 <= length; i += Bpp) {
        const __m128i b = load4(above + i);
        // The rounded-up average less the bit it rounded up by: (a + b) >> 1.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(left, b), _mm_and_si128(_mm_xor_si128(left, b), one));
        left = _mm_add_epi8(load4(row + i), mean);
        storePixel<Bpp>(row + i, left);
    }
    return i;
}

inline __m128i absolute(__m128i v)
{
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

template <int Bpp>
int64_t paethPixels(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t length)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero; // left and upper left, a 16-bit lane a byte
    int64_t i = 0;
    for (; i + 4 <= length; i += Bpp) {
        const __m128i b = _mm_unpacklo_epi8(load4(above + i), zero);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = absolute(bc), pb = absolute(ac), pc = absolute(_mm_add_epi16(bc, ac));
        const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
        // c, unless b is as near, unless a is.
        const __m128i useB = _mm_cmpeq_epi16(pb, least), useA = _mm_cmpeq_epi16(pa, least);
        __m128i nearest = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
        nearest = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, nearest));
        const __m128i x = _mm_add_epi8(load4(row + i), _mm_packus_epi16(nearest, zero));
        storePixel<Bpp>(row + i, x);
        a = _mm_unpacklo_epi8(x, zero);
        c = b;
    }
    return i;
}

#if defined(__GNUC__)
// The same with SSSE3's absolute values and SSE4.1's blends, arranged so
// that the chain from one pixel to the next is short: pa = |b - c| and
// b - c are known before the pixel on the left is, and the choice between
// b and c is made beside the test of a.
template <int Bpp>
__attribute__((target("sse4.1"))) int64_t paethPixelsBlend(uint8_t* __restrict row, const uint8_t* __restrict above,
                                                           int64_t length)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = zero, c = zero; // left and upper left, a 16-bit lane a byte
    int64_t i = 0;
    for (; i + 4 <= length; i += Bpp) {
        const __m128i b = _mm_cvtepu8_epi16(load4(above + i));
        const __m128i raw = _mm_cvtepu8_epi16(load4(row + i));
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = _mm_abs_epi16(bc), pb = _mm_abs_epi16(ac), pc = _mm_abs_epi16(_mm_add_epi16(ac, bc));
        // Not a when b or c is nearer; c over b only when nearer than b.
        const __m128i notA = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
        const __m128i bOrC = _mm_blendv_epi8(b, c, _mm_cmpgt_epi16(pb, pc));
        const __m128i x = _mm_and_si128(_mm_add_epi16(raw, _mm_blendv_epi8(a, bOrC, notA)), low);
        storePixel<Bpp>(row + i, _mm_packus_epi16(x, zero));
        a = x;
        c = b;
    }
    return i;
}

template <int Bpp>
int64_t paethPixelsBest(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t length)
{
    if (__builtin_cpu_supports("sse4.1"))
        return paethPixelsBlend<Bpp>(row, above, length);
    return paethPixels<Bpp>(row, above, length);
}
#else
template <int Bpp>
int64_t paethPixelsBest(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t length)
{
    return paethPixels<Bpp>(row, above, length);
}
#endif

template <int Bpp>
bool unfilterPixels(uint8_t filter, uint8_t* row, const uint8_t* above, int64_t length)
{
    switch (filter) {
    case 1: sub(row, std::max<int64_t>(Bpp, subPixels<Bpp>(row, length)), length, Bpp); return true;
    case 3: average(row, above, std::max<int64_t>(Bpp, averagePixels<Bpp>(row, above, length)), length, Bpp); return true;
    case 4: paethRow(row, above, std::max<int64_t>(Bpp, paethPixelsBest<Bpp>(row, above, length)), length, Bpp); return true;
    default: return false;
    }
}

// The filters of 3- and 4-byte pixels; false when the scalar loops serve.
bool unfilterPixels(uint8_t filter, uint8_t* row, const uint8_t* above, int64_t length, int bpp)
{
    if ((bpp != 3 && bpp != 4) || above == nullptr || length < 4)
        return false;
    return bpp == 3 ? unfilterPixels<3>(filter, row, above, length) : unfilterPixels<4>(filter, row, above, length);
}
#else
bool unfilterPixels(uint8_t, uint8_t*, const uint8_t*, int64_t, int)
{
    return false;
}
#endif

} // namespace

bool UnfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, int64_t length, int bpp)
{
    if (filter > 4)
        return false;
    if (filter == 0 || (filter == 2 && above == nullptr))
        return true;
    if (filter == 2) {
        up(row, above, length);
        return true;
    }
    if (unfilterPixels(filter, row, above, length, bpp))
        return true;
    // The first pixel: no left neighbour, nor upper left.
    const int64_t first = std::min<int64_t>(bpp, length);
    for (int64_t i = 0; filter != 1 && above != nullptr && i < first; ++i)
        row[i] = static_cast<uint8_t>(row[i] + (filter == 3 ? above[i] >> 1 : above[i]));
    if (filter == 1 || (filter == 4 && above == nullptr)) {
        sub(row, bpp, length, bpp); // Paeth without a row above picks left
    } else if (above == nullptr) {
        for (int64_t i = bpp; i < length; ++i)
            row[i] = static_cast<uint8_t>(row[i] + (row[i - bpp] >> 1));
    } else if (filter == 3) {
        average(row, above, bpp, length, bpp);
    } else {
        paethRow(row, above, bpp, length, bpp);
    }
    return true;
}
