#include "doc/COrtlanDoc.h"

#include <algorithm>

#include "base/Messages.h"
#include "store/ImageStore.h"

COrtlanDoc::COrtlanDoc(Platform& platform, PaneRefresh* panes) : m_platform(platform), m_panes(panes)
{
    // The document is constructed once, before any load: nothing to release.
    ResetImageStore();
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        m_nDataSize[slot] = 0;
    m_bCompared = 0;
}

COrtlanDoc::~COrtlanDoc()
{
    FreeSlotBuffers();
}

int COrtlanDoc::AllocSlotBuffer(int slot)
{
    if (slot < 0 || slot >= SLOT_COUNT)
        return 0;
    if (m_nDataSize[slot] >= 0 && AllocateSlotBlock(slot, static_cast<std::size_t>(m_nDataSize[slot]), *m_allocator))
        return 1;
    ImageStore.pixels[slot] = nullptr;
    m_platform.messageBox(msg::kOutOfMemory);
    return 0;
}

void COrtlanDoc::FreeSlotBuffers()
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        ReleaseSlotBlock(slot, *m_allocator);
}

void COrtlanDoc::PrepareComparisonMap()
{
    if (ImageStore.state[SLOT_FIRST] != SLOT_LOADED || ImageStore.state[SLOT_SECOND] != SLOT_LOADED)
        return;

    // The area both images share, aligned at their top-left corners. Each side
    // is no larger than the same side of a loaded image, so the sizes fit.
    ImageStore.height[SLOT_MAP] = std::min(ImageStore.height[SLOT_FIRST], ImageStore.height[SLOT_SECOND]);
    ImageStore.width[SLOT_MAP] = std::min(ImageStore.width[SLOT_FIRST], ImageStore.width[SLOT_SECOND]);
    ImageStore.bytesPerPixel[SLOT_MAP] = ImageStore.bytesPerPixel[SLOT_FIRST];
    ImageStore.rowBytes[SLOT_MAP] = ImageStore.bytesPerPixel[SLOT_MAP] * ImageStore.width[SLOT_MAP];
    m_nDataSize[SLOT_MAP] = ImageStore.rowBytes[SLOT_MAP] * ImageStore.height[SLOT_MAP];

    ReleaseSlotBlock(SLOT_MAP, *m_allocator);
    if (!AllocateSlotBlock(SLOT_MAP, static_cast<std::size_t>(m_nDataSize[SLOT_MAP]), *m_allocator)) {
        m_platform.messageBox(msg::kOutOfMemory);
        return;
    }
    ImageStore.state[SLOT_MAP] = SLOT_LOADED;
    m_platform.enableCompareMenu();
}
