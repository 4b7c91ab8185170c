#include "view/DifferenceSteps.h"

#include "store/DisplaySnapshot.h"
#include "store/ImageStore.h"
#include "view/OffscreenCache.h"

std::optional<DifferenceSteps::Step> DifferenceSteps::step(bool forward)
{
    // Only the map of a comparison whose buffer the store still holds.
    if (DisplaySnapshot.compared != 1 || !SnapshotSlotIsLive(SLOT_MAP))
        return std::nullopt;
    if (m_generation != PictureGeneration()) {
        m_regions = FindRegions(ImageStore.image(SLOT_MAP));
        m_generation = PictureGeneration();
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
