#include "view/DifferenceSteps.h"

#include "store/DisplaySnapshot.h"
#include "store/ImageStore.h"

std::optional<DifferenceSteps::Step> DifferenceSteps::step(bool forward, const std::optional<ImageDesc>& map,
                                                           uint64_t generation)
{
    if (!map)
        return std::nullopt;
    if (m_generation != generation) {
        m_regions = FindRegions(*map);
        m_generation = generation;
        m_index = -1;
    }
    const auto count = static_cast<int64_t>(m_regions.size());
    if (count == 0)
        return Step{};
    if (m_index < 0)
        m_index = forward ? 0 : count - 1;
    else
        m_index = (m_index + (forward ? 1 : count - 1)) % count;
    return Step{m_regions[static_cast<std::size_t>(m_index)], m_index + 1, count};
}

void DifferenceSteps::forget()
{
    m_regions.clear();
    m_regions.shrink_to_fit();
    m_generation.reset();
    m_index = -1;
}

std::optional<ImageDesc> ComparisonMapOnShow()
{
    if (DisplaySnapshot.compared != 1 || !SnapshotSlotIsLive(SLOT_MAP))
        return std::nullopt;
    return ImageStore.image(SLOT_MAP);
}
