#pragma once
// Visiting the few bytes of a row that are not 0: differing pixels among
// equal ones, ignored pixels among compared ones.

#include <cstdint>
#include <cstring>

// Calls visit(i) for each i in [begin, end) whose byte is not 0, in order.
// Runs of zeros, most of such a row, are passed over 32 bytes at a time.
template <class Visit>
void ForEachNonZero(const uint8_t* bytes, int64_t begin, int64_t end, Visit visit)
{
    const auto visitWord = [&](int64_t i) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (word != 0)
            for (int64_t j = i; j < i + 8; ++j)
                if (bytes[j] != 0)
                    visit(j);
    };
    int64_t i = begin;
    for (; i + 32 <= end; i += 32) {
        uint64_t words[4];
        std::memcpy(words, bytes + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) == 0)
            continue;
        for (int64_t j = i; j < i + 32; j += 8)
            visitWord(j);
    }
    for (; i + 8 <= end; i += 8)
        visitWord(i);
    for (; i < end; ++i)
        if (bytes[i] != 0)
            visit(i);
}
