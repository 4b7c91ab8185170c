// The two open commands, dropped files, and the sequence that follows every
// successful load.

#include "doc/COrtlanDoc.h"
#include "store/DisplaySnapshot.h"

void COrtlanDoc::OnFileOpen()
{
    loadFromDialog(SLOT_FIRST);
}

void COrtlanDoc::OnFileOpen2()
{
    loadFromDialog(SLOT_SECOND);
}

void COrtlanDoc::loadFromDialog(int slot)
{
    const std::optional<std::string> path = m_platform.chooseFileToOpen();
    if (!path)
        return;
    // A failed load has already said what it has to say.
    LoadBmpFile(slot, *path);
}

void COrtlanDoc::LoadDroppedFiles(const std::vector<std::string>& paths, int slot)
{
    for (const std::string& path : paths) {
        // Stops at the first file that loads, and at a file error: the drop
        // ends with the load it abandoned.
        if (loadBmp(slot, path) != LoadOutcome::NotLoaded)
            return;
    }
}

void COrtlanDoc::runAfterLoad(const std::string& path, WaitCursor& cursor)
{
    m_platform.setTitle(path);
    TakeSnapshot(*m_allocator);
    if (m_panes != nullptr)
        for (int pane = 1; pane <= 4; ++pane)
            m_panes->rebuildOffscreen(pane);
    cursor.end();
    if (m_panes != nullptr)
        m_panes->updateAllViews();
}
