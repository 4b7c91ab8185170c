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
    // goes. It posts just before it returns: the list is taken at once.
    m_search = std::async(std::launch::async, [this, search, pyramid = m_pyramid, stop = m_stop.get_token()] {
        auto list = std::make_shared<RegionList>();
        list->regions = FindRegions(*pyramid, stop);
        if (!stop.stop_requested())
            list->largestFirst = LargestFirst(list->regions);
        QMetaObject::invokeMethod(this, [this, search] { takeRegions(search); }, Qt::QueuedConnection);
        return std::shared_ptr<const RegionList>(std::move(list));
    });
}

void DifferenceIndex::forget()
{
    stopSearch();
    m_pyramid.reset();
    m_regions.reset();
}

std::shared_ptr<const RegionList> DifferenceIndex::regions()
{
    if (m_search.valid()) {
        m_regions = m_search.get();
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
    ++m_searches;
}

void DifferenceIndex::takeRegions(uint64_t search)
{
    // A search stopped since has nothing to give.
    if (search == m_searches)
        regions();
}
