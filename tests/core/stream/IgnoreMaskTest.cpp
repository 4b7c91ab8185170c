/*
 * Checks two row helpers on small byte vectors: one turns a mask row into a 0 or 1 flag per pixel,
 * the other counts flagged pixels and those among them whose map bytes are all 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "stream/IgnoreMask.h"

namespace {

TEST(IgnoreMaskTest, OnlyBlackMaskPixelsAreIgnored)
{
    // Nearly black pixels in each channel, then black ones, across a width
    // that the vector loop does not divide.
    std::vector<uint8_t> mask = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 255, 255, 255};
    for (int i = 0; i < 30; ++i)
        mask.insert(mask.end(), {0, 0, static_cast<uint8_t>(i % 2)});
    const auto width = static_cast<int32_t>(mask.size() / 3);
    // Prefilled with 9, which is neither flag value, so an entry left unwritten fails the
    // comparison.
    std::vector<uint8_t> ignored(static_cast<std::size_t>(width), 9);
    IgnoredFromMaskRow(mask.data(), width, 3, ignored.data());
    std::vector<uint8_t> expected = {0, 0, 0, 1, 0};
    for (int i = 0; i < 30; ++i)
        expected.push_back(i % 2 == 0);
    EXPECT_EQ(ignored, expected);
}

TEST(IgnoreMaskTest, CountsIgnoredPixelsAndTheMatchedAmongThem)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> ignored;
        int64_t expectedIgnored;
        int64_t expectedMatched;
    };
    // Map of 19 pixels: every third one unmatched (0, 3, 6, ...), pixel 4 has
    // one byte that is not 1.
    std::vector<uint8_t> map(19 * 3, 1);
    for (int x = 0; x < 19; x += 3)
        std::fill(map.begin() + 3 * x, map.begin() + 3 * x + 3, 0);
    map[3 * 4 + 2] = 7;
    std::vector<uint8_t> every(19, 1), oneWord(19, 0), tail(19, 0);
    // Pixels 8 to 15, flagged 2 because a nonzero flag other than 1 must count too; 9, 12 and 15
    // are unmatched, leaving 5 matched.
    std::fill(oneWord.begin() + 8, oneWord.begin() + 16, 2);
    // Of these three, 18 is unmatched and 4 has the odd byte, so only 17 counts as matched.
    tail[17] = tail[18] = tail[4] = 1;
    const Case cases[] = {
        {"none", std::vector<uint8_t>(19, 0), 0, 0},
        {"all", every, 19, 19 - 7 - 1},
        {"one word", oneWord, 8, 5},
        {"the tail and an odd pixel", tail, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IgnoredCounts counts = CountIgnored(map.data(), c.ignored.data(), 19, 3);
        EXPECT_EQ(counts.ignored, c.expectedIgnored);
        EXPECT_EQ(counts.ignoredMatched, c.expectedMatched);
    }
}

} // namespace
