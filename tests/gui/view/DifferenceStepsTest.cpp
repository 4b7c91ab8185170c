// 次の相違 and 前の相違 without a window: the regions of a map in reading
// order or largest first, stepped forwards and backwards with wrapping,
// started again only for a new comparison's list.

#include <gtest/gtest.h>

#include <memory>

#include "analysis/RegionOrder.h"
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

    // The list the window makes of the map's regions.
    std::shared_ptr<const RegionList> list()
    {
        return std::make_shared<RegionList>(FindRegions(desc()));
    }

private:
    std::vector<std::string> m_rows;
    std::vector<uint8_t> m_pixels;
};

// "number/count x,y wxh" of a step.
std::string text(const DifferenceSteps::Step& step)
{
    if (step.count == 0)
        return "none";
    const Region& r = step.region;
    return std::to_string(step.number) + "/" + std::to_string(step.count) + " " + std::to_string(r.x) + "," +
           std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

TEST(DifferenceStepsTest, StepsThroughTheRegionsWrappingBothWays)
{
    Map map({"##....#", "#.....#", "...#...", "......."});
    const auto list = map.list();
    DifferenceSteps steps;
    std::vector<std::string> seen;
    for (const bool forward : {true, true, true, true, false, false, false})
        seen.push_back(text(steps.step(list, forward)));
    EXPECT_EQ(seen, (std::vector<std::string>{"1/3 0,0 2x2", "2/3 6,0 1x2", "3/3 3,2 1x1", "1/3 0,0 2x2", "3/3 3,2 1x1",
                                              "2/3 6,0 1x2", "1/3 0,0 2x2"}));

    // Backwards first: the last region.
    DifferenceSteps back;
    EXPECT_EQ(text(back.step(list, false)), "3/3 3,2 1x1");
}

TEST(DifferenceStepsTest, StartsAgainOnlyForANewList)
{
    Map first({"#..", "..."});
    Map second({"..#", "#.."});
    const auto firstList = first.list();
    const auto secondList = second.list();
    DifferenceSteps steps;
    EXPECT_EQ(text(steps.step(firstList, true)), "1/1 0,0 1x1");
    // The same list: the steps go on where they were.
    EXPECT_EQ(text(steps.step(firstList, true)), "1/1 0,0 1x1");
    // A new comparison's list starts again from the first region.
    EXPECT_EQ(text(steps.step(secondList, true)), "1/2 2,0 1x1");
    EXPECT_EQ(text(steps.step(secondList, true)), "2/2 0,1 1x1");
    steps.forget();
    EXPECT_EQ(text(steps.step(secondList, false)), "2/2 0,1 1x1");
}

TEST(DifferenceStepsTest, NoListAndNoDifference)
{
    DifferenceSteps steps;
    EXPECT_EQ(text(steps.step(nullptr, true)), "none");
    Map same({"...", "..."});
    EXPECT_EQ(steps.step(same.list(), true).count, 0);
}

// 大きい順 and a region chosen in the list: the order changes under the
// region stepped to last, and the next step goes on from the chosen one.
TEST(DifferenceStepsTest, LargestFirstAndAChosenRegion)
{
    Map map({"#...##", "....##", "..#...", "..#..."});
    const auto list = map.list(); // reading order: 0,0 1x1; 4,0 2x2; 2,2 1x2
    DifferenceSteps steps;
    steps.setLargestFirst(true);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i)
        seen.push_back(text(steps.step(list, true)));
    EXPECT_EQ(seen, (std::vector<std::string>{"1/3 4,0 2x2", "2/3 2,2 1x2", "3/3 0,0 1x1"}));
    // Back to reading order: the small one stays current, as region 1 of 3.
    steps.setLargestFirst(false);
    EXPECT_EQ(text(steps.step(list, true)), "2/3 4,0 2x2");
    const DifferenceSteps::Step chosen = steps.stepTo(list, 2);
    EXPECT_EQ(text(chosen), "3/3 2,2 1x2");
    EXPECT_EQ(chosen.index, 2u);
    EXPECT_EQ(text(steps.step(list, true)), "1/3 0,0 1x1");
    EXPECT_EQ(text(steps.stepTo(list, 3)), "none");
}

} // namespace
