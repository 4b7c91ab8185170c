/*
 * Serves a list of regions to a table view, one row each, without copying them. m_order maps rows
 * to regions and stays empty while a row's number equals its region's index. setRegions and sort
 * rebuild it through reorder, inside a model reset, and data finds the region of a cell through
 * regionAt.
 */
#include "view/DifferenceListModel.h"

#include <algorithm>
#include <array>

#include "app/Strings.h"

namespace {

// Column to key: data picks a cell's figure by it and sort its order, while headerData takes the
// title at the same place, so the sequence must match ui::kDifferenceColumns. The assertion below
// checks only the count.
constexpr std::array<RegionKey, 6> kColumnKeys = {RegionKey::Number, RegionKey::X,      RegionKey::Y,
                                                  RegionKey::Width,  RegionKey::Height, RegionKey::Pixels};
static_assert(std::size(ui::kDifferenceColumns) == kColumnKeys.size());

} // namespace

void DifferenceListModel::setRegions(std::shared_ptr<const RegionList> list)
{
    // The rows are remapped before the reset ends, since an m_order left from the old list could
    // index past the end of the new one.
    beginResetModel();
    m_list = std::move(list);
    reorder();
    endResetModel();
}

int DifferenceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_list ? 0 : static_cast<int>(m_list->regions.size());
}

int DifferenceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kColumnKeys.size());
}

QVariant DifferenceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_list || index.row() >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    const uint32_t region = regionAt(index.row());
    return qlonglong{RegionFigure(m_list->regions[region], kColumnKeys[static_cast<std::size_t>(index.column())], region)};
}

QVariant DifferenceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(kColumnKeys.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(ui::kDifferenceColumns[section]);
}

void DifferenceListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= static_cast<int>(kColumnKeys.size()))
        return;
    beginResetModel();
    m_key = kColumnKeys[static_cast<std::size_t>(column)];
    m_descending = order == Qt::DescendingOrder;
    reorder();
    endResetModel();
}

uint32_t DifferenceListModel::regionAt(int row) const
{
    return m_order.empty() ? static_cast<uint32_t>(row) : m_order[static_cast<std::size_t>(row)];
}

int DifferenceListModel::rowOf(uint32_t region) const
{
    if (m_order.empty())
        return static_cast<int>(region);
    // A linear search: with m_order {2, 0, 1}, region 0 is on row 1. A region that is not in the
    // order gives the row count, which is no valid row.
    return static_cast<int>(std::find(m_order.begin(), m_order.end(), region) - m_order.begin());
}

void DifferenceListModel::reorder()
{
    m_order.clear();
    // clear() alone would keep the capacity of the last sort.
    m_order.shrink_to_fit();
    if (!m_list || (m_key == RegionKey::Number && !m_descending))
        return;
    // Largest first is already known.
    if (m_key == RegionKey::Pixels && m_descending)
        m_order = m_list->largestFirst();
    else
        m_order = OrderRegions(m_list->regions, m_key, m_descending);
}
