#pragma once
// What sets the four pane classes apart, and the process-wide operations each
// of them has: what it needs to paint, prepared from the display snapshot
// after a load and after a comparison.

#include "render/PaneWindow.h"
#include "store/DisplaySnapshot.h"
#include "view/COrtlanView.h"

struct PaneRule {
    int extentSlot;       // the slot whose state and size the pane takes
    int dropSlot;         // the slot that files dropped on the pane load into
    bool needsComparison; // a rebuild paints only after a successful comparison
    PanePicture picture;  // the rule the pane paints with
};

// Pane 1..4: first image, second image, comparison map, masked first image.
inline constexpr PaneRule kPaneRules[4] = {
    {SLOT_FIRST, SLOT_FIRST, false, PanePicture::FirstImage},
    {SLOT_SECOND, SLOT_SECOND, false, PanePicture::SecondImage},
    {SLOT_MAP, SLOT_FIRST, true, PanePicture::ComparisonMap},
    {SLOT_MAP, SLOT_SECOND, true, PanePicture::MaskedImage},
};

template <int Number>
class PaneClass : public COrtlanView {
public:
    static constexpr const PaneRule& kRule = kPaneRules[Number - 1];

    explicit PaneClass(COrtlanDoc& document, QWidget* parent = nullptr)
        : COrtlanView(document, offscreenCache, kRule.dropSlot, kRule.picture, parent)
    {
    }
    ~PaneClass() override { ReleaseOffscreen(); }

    // Takes the pane's extent from the display snapshot: nothing while the
    // pane's slot is empty; else a picture of the slot's size, painted at
    // once (the map panes only after a comparison), grey otherwise.
    static void RebuildOffscreen()
    {
        const DisplaySnapshotState& s = DisplaySnapshot;
        const int slot = kRule.extentSlot;
        rebuildCache(offscreenCache, s.state[slot] == SLOT_LOADED, s.width[slot], s.height[slot],
                     !kRule.needsComparison || s.compared == 1, &PaintOffscreen);
    }

    // Marks the picture painted: from now on the pane renders it from the
    // snapshot's buffers whenever it paints.
    static void PaintOffscreen() { paintCache(offscreenCache); }

    static void ReleaseOffscreen()
    {
        if (offscreenCache.hasCache == 1)
            releaseCache(offscreenCache);
    }

    // What this pane class paints from, shared by the process.
    static inline OffscreenCache offscreenCache;
};
