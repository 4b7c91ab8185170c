#pragma once
// What sets the four pane classes apart, and the process-wide operations each
// of them has: its own offscreen image, rebuilt from the display snapshot
// after a load and painted after a comparison.

#include "render/PaneRenderers.h"
#include "store/DisplaySnapshot.h"
#include "view/COrtlanView.h"

struct PaneRule {
    int extentSlot;       // the slot whose state and size the pane takes
    int dropSlot;         // the slot that files dropped on the pane load into
    bool needsComparison; // a rebuild paints only after a successful comparison
    void (*render)(const DisplaySnapshotState&, PixelTarget&);
};

// Pane 1..4: first image, second image, comparison map, masked first image.
inline constexpr PaneRule kPaneRules[4] = {
    {SLOT_FIRST, SLOT_FIRST, false,
     [](const DisplaySnapshotState& s, PixelTarget& t) { RenderSlotImage(s, SLOT_FIRST, t); }},
    {SLOT_SECOND, SLOT_SECOND, false,
     [](const DisplaySnapshotState& s, PixelTarget& t) { RenderSlotImage(s, SLOT_SECOND, t); }},
    {SLOT_MAP, SLOT_FIRST, true, [](const DisplaySnapshotState& s, PixelTarget& t) { RenderComparisonMap(s, t); }},
    {SLOT_MAP, SLOT_SECOND, true, [](const DisplaySnapshotState& s, PixelTarget& t) { RenderMaskedImage(s, t); }},
};

template <int Number>
class PaneClass : public COrtlanView {
public:
    static constexpr const PaneRule& kRule = kPaneRules[Number - 1];

    explicit PaneClass(COrtlanDoc& document, QWidget* parent = nullptr)
        : COrtlanView(document, offscreenCache, kRule.dropSlot, parent)
    {
    }
    ~PaneClass() override { ReleaseOffscreen(); }

    // Rebuilds the offscreen image from the display snapshot: nothing while
    // the pane's slot is empty; else a picture of the slot's size, painted at
    // once (the map panes only after a comparison), grey otherwise.
    static void RebuildOffscreen()
    {
        const DisplaySnapshotState& s = DisplaySnapshot;
        const int slot = kRule.extentSlot;
        rebuildCache(offscreenCache, s.state[slot] == SLOT_LOADED, s.width[slot], s.height[slot],
                     !kRule.needsComparison || s.compared == 1, &PaintOffscreen);
    }

    // Runs the pane's renderer into the existing offscreen image.
    static void PaintOffscreen() { paintCache(offscreenCache, kRule.extentSlot, kRule.render); }

    static void ReleaseOffscreen()
    {
        if (offscreenCache.hasCache == 1)
            releaseCache(offscreenCache);
    }

    // The offscreen image of this pane class, shared by the process.
    static inline OffscreenCache offscreenCache;
};
