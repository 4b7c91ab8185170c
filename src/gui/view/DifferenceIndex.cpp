#include "view/DifferenceIndex.h"

#include <QMetaObject>

#include <chrono>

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
    // The thread holds the pyramid, so a new comparison cannot pull it from
    // under it; it only posts to this object, which waits for it before it goes.
    m_search = std::async(std::launch::async, [this, pyramid = m_pyramid, stop = m_stop.get_token()] {
        auto list = std::make_shared<RegionList>();
        list->regions = FindRegions(*pyramid, stop);
        if (!stop.stop_requested())
            list->largestFirst = LargestFirst(list->regions);
        QMetaObject::invokeMethod(this, &DifferenceIndex::takeRegions, Qt::QueuedConnection);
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
}

void DifferenceIndex::takeRegions()
{
    if (m_search.valid() && m_search.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        regions();
}
