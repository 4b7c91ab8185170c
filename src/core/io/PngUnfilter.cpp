#include "io/PngUnfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

void sub(uint8_t* row, int64_t length, int bpp)
{
    for (int64_t i = bpp; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
}

void average(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t length, int bpp)
{
    if (above == nullptr) {
        for (int64_t i = bpp; i < length; ++i)
            row[i] = static_cast<uint8_t>(row[i] + (row[i - bpp] >> 1));
        return;
    }
    for (int64_t i = 0; i < bpp && i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + (above[i] >> 1));
    for (int64_t i = bpp; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + ((row[i - bpp] + above[i]) >> 1));
}

void paethRow(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t length, int bpp)
{
    for (int64_t i = 0; i < bpp && i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + above[i]); // left and upper left are 0
    for (int64_t i = bpp; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + paeth(row[i - bpp], above[i], above[i - bpp]));
}

#if defined(__SSE2__)
// Pixels of 3 or 4 bytes, one pixel at a time in the lanes of a vector:
// each byte depends on the same byte of the pixel before, so the work goes
// across a pixel's bytes rather than along the row.
template <int Bpp>
inline __m128i loadPixel(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, Bpp);
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <int Bpp>
inline void storePixel(uint8_t* p, __m128i v)
{
    const auto bits = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &bits, Bpp);
}

template <int Bpp>
void subPixels(uint8_t* row, int64_t length)
{
    __m128i left = _mm_setzero_si128();
    for (int64_t i = 0; i + Bpp <= length; i += Bpp) {
        left = _mm_add_epi8(loadPixel<Bpp>(row + i), left);
        storePixel<Bpp>(row + i, left);
    }
}

template <int Bpp>
void averagePixels(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t length)
{
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    for (int64_t i = 0; i + Bpp <= length; i += Bpp) {
        const __m128i b = loadPixel<Bpp>(above + i);
        // The rounded-up average less the bit it rounded up by: (a + b) >> 1.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(left, b), _mm_and_si128(_mm_xor_si128(left, b), one));
        left = _mm_add_epi8(loadPixel<Bpp>(row + i), mean);
        storePixel<Bpp>(row + i, left);
    }
}

inline __m128i absolute(__m128i v)
{
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

template <int Bpp>
void paethPixels(uint8_t* __restrict row, const uint8_t* __restrict above, int64_t length)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero; // left and upper left, a 16-bit lane a byte
    for (int64_t i = 0; i + Bpp <= length; i += Bpp) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel<Bpp>(above + i), zero);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = absolute(bc), pb = absolute(ac), pc = absolute(_mm_add_epi16(bc, ac));
        const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
        // c, unless b is as near, unless a is.
        const __m128i useB = _mm_cmpeq_epi16(pb, least), useA = _mm_cmpeq_epi16(pa, least);
        __m128i nearest = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
        nearest = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, nearest));
        const __m128i x = _mm_add_epi8(loadPixel<Bpp>(row + i), _mm_packus_epi16(nearest, zero));
        storePixel<Bpp>(row + i, x);
        a = _mm_unpacklo_epi8(x, zero);
        c = b;
    }
}

// The filters of 3- and 4-byte pixels; false when the generic loops serve.
bool unfilterPixels(uint8_t filter, uint8_t* row, const uint8_t* above, int64_t length, int bpp)
{
    if ((bpp != 3 && bpp != 4) || above == nullptr || filter == 2)
        return false;
    const bool four = bpp == 4;
    switch (filter) {
    case 1: four ? subPixels<4>(row, length) : subPixels<3>(row, length); return true;
    case 3: four ? averagePixels<4>(row, above, length) : averagePixels<3>(row, above, length); return true;
    case 4: four ? paethPixels<4>(row, above, length) : paethPixels<3>(row, above, length); return true;
    default: return false;
    }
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
    if (unfilterPixels(filter, row, above, length, bpp))
        return true;
    switch (filter) {
    case 1: sub(row, length, bpp); break;
    case 2: up(row, above, length); break;
    case 3: average(row, above, length, bpp); break;
    default:
        if (above == nullptr)
            sub(row, length, bpp); // above and upper left are 0: Paeth picks left
        else
            paethRow(row, above, length, bpp);
        break;
    }
    return true;
}
