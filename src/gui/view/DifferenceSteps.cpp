/*
 * Walks a cursor, m_position, through a list of regions. The position counts along the chosen
 * order, while a region is named by its index in reading order; regionAt and positionOf convert
 * between the two. step and stepTo first call take, which puts the cursor back to -1 when the list
 * is a different object.
 */
#include "view/DifferenceSteps.h"

#include <algorithm>

DifferenceSteps::Step DifferenceSteps::step(const std::shared_ptr<const RegionList>& list, bool forward)
{
    take(list);
    const auto count = static_cast<int64_t>(m_list ? m_list->regions.size() : 0);
    if (count == 0)
        return Step{};
    // Adding count - 1 steps back without going negative: of 5 regions, position 0 gives (0 + 4) %
    // 5 = 4, the last.
    if (m_position < 0)
        m_position = forward ? 0 : count - 1;
    else
        m_position = (m_position + (forward ? 1 : count - 1)) % count;
    return stepAt(m_position);
}

DifferenceSteps::Step DifferenceSteps::stepTo(const std::shared_ptr<const RegionList>& list, uint32_t index)
{
    take(list);
    if (!m_list || index >= m_list->regions.size())
        return Step{};
    m_position = positionOf(index);
    return stepAt(m_position);
}

void DifferenceSteps::setLargestFirst(bool on)
{
    if (on == m_largestFirst)
        return;
    // The region is read under the old order and found again under the new one: with largest first
    // {2, 0, 1}, region 0 moves from position 0 to 1.
    const bool stepped = m_list && m_position >= 0;
    const uint32_t index = stepped ? regionAt(m_position) : 0;
    m_largestFirst = on;
    if (stepped)
        m_position = positionOf(index);
}

void DifferenceSteps::forget()
{
    m_list.reset();
    m_position = -1;
}

void DifferenceSteps::take(const std::shared_ptr<const RegionList>& list)
{
    if (list != m_list) {
        m_list = list;
        m_position = -1;
    }
}

uint32_t DifferenceSteps::regionAt(int64_t position) const
{
    const auto p = static_cast<std::size_t>(position);
    return m_largestFirst ? m_list->largestFirst()[p] : static_cast<uint32_t>(p);
}

int64_t DifferenceSteps::positionOf(uint32_t index) const
{
    if (!m_largestFirst)
        return index;
    const std::vector<uint32_t>& order = m_list->largestFirst();
    return std::find(order.begin(), order.end(), index) - order.begin();
}

DifferenceSteps::Step DifferenceSteps::stepAt(int64_t position) const
{
    const uint32_t index = regionAt(position);
    return Step{m_list->regions[index], position + 1, static_cast<int64_t>(m_list->regions.size()), index};
}
