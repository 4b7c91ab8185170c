#pragma once
// What the document asks of the four panes after a load or a comparison. A
// caller without panes gives the document none, and nothing is asked.

class PaneRefresh {
public:
    virtual ~PaneRefresh() = default;

    // Rebuilds pane 1..4's offscreen picture from the display snapshot.
    virtual void rebuildOffscreen(int pane) = 0;

    // Paints pane 3 or 4 into its existing offscreen picture.
    virtual void paintOffscreen(int pane) = 0;

    // Has every pane repaint.
    virtual void updateAllViews() = 0;
};
