#include "view/DifferenceIndex.h"

#include <QMetaObject>

#include "analysis/RegionOrder.h"

DifferenceIndex::~DifferenceIndex()
{
    stopSearch();
}

void DifferenceIndex::index(const ImageDesc& map)
{
    forget();
    m_pyramid = std::make_shared<const MapPyramid>(map);
    m_stop = std::stop_source();
    const uint64_t search = ++m_searches;
    // The thread holds the pyramid, so a new comparison cannot pull it from
    // under it; it only posts to this object, which waits for it before it
    // goes. It hands the list over as soon as the regions are found, and
    // posts: the list is taken at once. Only then does it work out the
    // largest-first order, which the list and the steps need only for 大きい順.
    std::promise<std::shared_ptr<const RegionList>> found;
    m_found = found.get_future();
    m_search = std::async(std::launch::async, [this, search, pyramid = m_pyramid, stop = m_stop.get_token(),
                                               found = std::move(found)]() mutable {
        auto list = std::make_shared<const RegionList>(FindRegions(*pyramid, stop));
        found.set_value(list);
        QMetaObject::invokeMethod(this, [this, search] { takeRegions(search); }, Qt::QueuedConnection);
        if (!stop.stop_requested())
            list->largestFirst();
    });
}

void DifferenceIndex::forget()
{
    stopSearch();
    m_zoomed.reset();
    m_pyramid.reset();
    m_regions.reset();
}

const ZoomedUnmatched* DifferenceIndex::zoomedUnmatched(PaneZoom zoom)
{
    if (!m_pyramid || !ZoomedUnmatched::Suits(*m_pyramid, zoom))
        return nullptr;
    if (!m_zoomed || !m_zoomed->of(m_pyramid->width(0), m_pyramid->height(0), zoom))
        m_zoomed = std::make_unique<const ZoomedUnmatched>(*m_pyramid, zoom);
    return m_zoomed.get();
}

std::shared_ptr<const RegionList> DifferenceIndex::regions()
{
    if (m_found.valid()) {
        m_regions = m_found.get();
        emit regionsFound();
    }
    return m_regions;
}

void DifferenceIndex::stopSearch()
{
    if (!m_search.valid())
        return;
    m_stop.request_stop();
    m_search.wait();
    m_search = {};
    m_found = {};
    ++m_searches;
}

void DifferenceIndex::takeRegions(uint64_t search)
{
    // A search stopped since has nothing to give.
    if (search == m_searches)
        regions();
}
