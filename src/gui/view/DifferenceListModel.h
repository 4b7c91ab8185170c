#pragma once
// The 相違一覧 table: one row per region of unmatched pixels (番号, x, y, 幅,
// 高さ, 画素数), read straight from the list of regions when a row is drawn.
// Nothing is made per row; a sort other than by 番号 up keeps one index a row.

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/RegionOrder.h"
#include "view/DifferenceIndex.h"

class DifferenceListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The regions to list (null: none), in the sort chosen last.
    void setRegions(std::shared_ptr<const RegionList> list);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The region a row shows (its place in reading order), and the row that
    // shows a region.
    uint32_t regionAt(int row) const;
    int rowOf(uint32_t region) const;

private:
    void reorder();

    std::shared_ptr<const RegionList> m_list;
    // Row to region; empty while the rows are in reading order.
    std::vector<uint32_t> m_order;
    RegionKey m_key = RegionKey::Number;
    bool m_descending = false;
};
