// 次の相違 and 前の相違 without a window: the regions of a map in reading
// order, stepped forwards and backwards with wrapping, found again only when
// the pictures change.

#include <gtest/gtest.h>

#include "view/DifferenceSteps.h"

namespace {

// A map of `rows` ('#' unmatched, '.' matched), one byte a pixel as the
// store holds it: 0 unmatched, 1 matched.
class Map {
public:
    explicit Map(std::vector<std::string> rows) : m_rows(std::move(rows))
    {
        for (const std::string& row : m_rows)
            for (const char c : row)
                m_pixels.push_back(c == '#' ? 0 : 1);
    }
    ImageDesc desc()
    {
        const auto width = static_cast<int32_t>(m_rows[0].size());
        return ImageDesc{m_pixels.data(), width, static_cast<int32_t>(m_rows.size()), 1, width};
    }

private:
    std::vector<std::string> m_rows;
    std::vector<uint8_t> m_pixels;
};

// "number/count x,y wxh" of a step.
std::string text(const std::optional<DifferenceSteps::Step>& step)
{
    if (!step)
        return "none";
    const Region& r = step->region;
    return std::to_string(step->number) + "/" + std::to_string(step->count) + " " + std::to_string(r.x) + "," +
           std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

TEST(DifferenceStepsTest, StepsThroughTheRegionsWrappingBothWays)
{
    Map map({"##....#", "#.....#", "...#...", "......."});
    DifferenceSteps steps;
    std::vector<std::string> seen;
    for (const bool forward : {true, true, true, true, false, false, false})
        seen.push_back(text(steps.step(forward, map.desc(), 1)));
    EXPECT_EQ(seen, (std::vector<std::string>{"1/3 0,0 2x2", "2/3 6,0 1x2", "3/3 3,2 1x1", "1/3 0,0 2x2", "3/3 3,2 1x1",
                                              "2/3 6,0 1x2", "1/3 0,0 2x2"}));

    // Backwards first: the last region.
    DifferenceSteps back;
    EXPECT_EQ(text(back.step(false, map.desc(), 1)), "3/3 3,2 1x1");
}

TEST(DifferenceStepsTest, FindsTheRegionsAgainOnlyForNewPictures)
{
    Map first({"#..", "..."});
    Map second({"..#", "#.."});
    DifferenceSteps steps;
    EXPECT_EQ(text(steps.step(true, first.desc(), 7)), "1/1 0,0 1x1");
    // The same pictures: the regions found before, even from another map.
    EXPECT_EQ(text(steps.step(true, second.desc(), 7)), "1/1 0,0 1x1");
    // New pictures start again from the first region.
    EXPECT_EQ(text(steps.step(true, second.desc(), 8)), "1/2 2,0 1x1");
    EXPECT_EQ(text(steps.step(true, second.desc(), 8)), "2/2 0,1 1x1");
    steps.forget();
    EXPECT_EQ(text(steps.step(false, second.desc(), 8)), "2/2 0,1 1x1");
}

TEST(DifferenceStepsTest, NoMapAndNoDifference)
{
    DifferenceSteps steps;
    EXPECT_EQ(text(steps.step(true, std::nullopt, 1)), "none");
    Map same({"...", "..."});
    const std::optional<DifferenceSteps::Step> step = steps.step(true, same.desc(), 1);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->count, 0);
}

} // namespace
