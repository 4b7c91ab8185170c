#pragma once
// Image pairs for the benchmarks, made in memory the way the benchmark
// generator script makes its files: varied content in the first image; the
// second is a copy with about 1 % of pixels changed by 1..5 per channel,
// 0.1 % changed strongly and one square block shifted right by one pixel.
// The three buffers (first, second, map) come from the store's allocator, so
// they sit in memory as the program's own buffers do.

#include <cstddef>
#include <cstdint>

#include "engine/ImageDesc.h"

class BenchPair {
public:
    BenchPair(int width, int height);
    ~BenchPair();
    BenchPair(const BenchPair&) = delete;
    BenchPair& operator=(const BenchPair&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::size_t bytes() const { return m_bytes; }
    ImageDesc first() const { return desc(m_first); }
    ImageDesc second() const { return desc(m_second); }
    ImageDesc map() const { return desc(m_map); }

private:
    ImageDesc desc(uint8_t* pixels) const { return ImageDesc{pixels, m_width, m_height, 3, 3 * m_width}; }

    int m_width;
    int m_height;
    std::size_t m_bytes;
    uint8_t* m_first;
    uint8_t* m_second;
    uint8_t* m_map;
};

// The pair of the given size, made once per process and kept.
BenchPair& SharedBenchPair(int width, int height);

// The sizes every benchmark runs on: 1 and 64 megapixels.
#define ORTLAN_BENCH_SIZES Args({1000, 1000})->Args({8000, 8000})
