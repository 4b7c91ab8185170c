#pragma once
// What the window keeps of the last comparison to find its differences: the
// map's pyramid, made with the comparison, from which the map and masked
// panes and the overview draw below 1:1 (with its flags at 全体表示's
// factor, worked out once for every repaint at that zoom); and the regions
// of unmatched pixels with their largest-first order, found from the pyramid
// on a thread of their own while the report shows, so that the first step
// and the list do not wait for them.

#include <QObject>

#include <cstdint>
#include <future>
#include <memory>
#include <stop_token>
#include <vector>

#include "analysis/MapPyramid.h"
#include "render/UnmatchedSpan.h"
#include "view/RegionList.h"

class DifferenceIndex final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Stops a search still running and waits for it.
    ~DifferenceIndex() override;

    // Indexes a compared map: its pyramid now, its regions in the background.
    void index(const ImageDesc& map);
    // Forgets the pyramid and the regions, stopping a search.
    void forget();

    // The pyramid of the map last indexed, or null.
    const MapPyramid* pyramid() const { return m_pyramid.get(); }
    // Its flags at `zoom`, a factor between powers below 1 (全体表示's),
    // worked out at the first asking and kept until the zoom changes or the
    // map is forgotten; null for other zooms or without a pyramid.
    const ZoomedUnmatched* zoomedUnmatched(PaneZoom zoom);
    std::shared_ptr<const MapPyramid> sharedPyramid() const { return m_pyramid; }
    // The regions, waiting for the search if it is still running; null when
    // no map is indexed.
    std::shared_ptr<const RegionList> regions();
    // The regions if the search has finished, else null.
    std::shared_ptr<const RegionList> regionsIfFound() const { return m_regions; }

signals:
    // The search has finished: regionsIfFound() holds its list.
    void regionsFound();

private:
    void stopSearch();
    // Takes the list of search number `search`, unless another has begun since.
    void takeRegions(uint64_t search);

    std::shared_ptr<const MapPyramid> m_pyramid;
    std::unique_ptr<const ZoomedUnmatched> m_zoomed;
    std::shared_ptr<const RegionList> m_regions;
    std::stop_source m_stop;
    // The search's thread, and the list it hands over before it ends.
    std::future<void> m_search;
    std::future<std::shared_ptr<const RegionList>> m_found;
    // Searches begun so far.
    uint64_t m_searches = 0;
};
