// The three compare commands, the Result command with its count, and the
// settings command.

#include "doc/COrtlanDoc.h"
#include "doc/COrtlanDocIP.h"
#include "engine/CountMatchedPixels.h"
#include "store/DisplaySnapshot.h"
#include "store/ImageStore.h"

namespace {

using CompareOperation = int (COrtlanDocIP::*)(const ImageDesc&, const ImageDesc&, const ImageDesc&);

bool mapPanesMayPaint()
{
    return DisplaySnapshot.compared == 1 && DisplaySnapshot.state[SLOT_MAP] == SLOT_LOADED;
}

// A compare command. A refusal, by this command or by the engine, shows
// nothing and changes nothing; only the wait cursor comes and goes.
void runCompare(COrtlanDoc& doc, CompareOperation operation)
{
    Platform& platform = doc.platform();
    PaneRefresh* panes = doc.panes();
    WaitCursor cursor(platform);
    COrtlanDocIP engine;
    if (ImageStore.pixels[SLOT_FIRST] == nullptr)
        return;
    if ((engine.*operation)(ImageStore.image(SLOT_FIRST), ImageStore.image(SLOT_SECOND), ImageStore.image(SLOT_MAP)) != 1)
        return;

    doc.m_bCompared = 1;
    DisplaySnapshot.compared = doc.m_bCompared;
    if (panes != nullptr && mapPanesMayPaint())
        panes->paintOffscreen(3);
    if (panes != nullptr && mapPanesMayPaint())
        panes->paintOffscreen(4);
    cursor.end();
    if (panes != nullptr)
        panes->updateAllViews();
    doc.OnCompareResult();
}

} // namespace

void COrtlanDoc::OnCompareSimple()
{
    runCompare(*this, &COrtlanDocIP::CompareExact);
}

void COrtlanDoc::OnCompareFuzzy1()
{
    runCompare(*this, &COrtlanDocIP::CompareTolerant);
}

void COrtlanDoc::OnCompareFuzzy2()
{
    runCompare(*this, &COrtlanDocIP::CompareNeighbourhood);
}

void COrtlanDoc::OnCompareResult()
{
    if (ImageStore.state[SLOT_MAP] != SLOT_LOADED)
        return;
    // A map slot whose buffer could not be allocated holds no comparison to
    // count or report: it is treated like a map that is not there.
    if (ImageStore.pixels[SLOT_MAP] == nullptr)
        return;
    // The count never exceeds the map's pixels, which fit the map's 32-bit
    // buffer size.
    ImageStore.matchCount = static_cast<int32_t>(CountMatchedPixels(ImageStore.image(SLOT_MAP)));
    m_platform.runResultDialog();
}

bool COrtlanDoc::OnUpdateCompareResult() const
{
    return m_bCompared == 1;
}

void COrtlanDoc::OnFileSetting()
{
    int luminance = ImageStore.luminanceThreshold;
    int range = ImageStore.rangeThreshold;
    if (!m_platform.runSettingsDialog(luminance, range))
        return;
    ImageStore.luminanceThreshold = luminance;
    ImageStore.rangeThreshold = range;
}
