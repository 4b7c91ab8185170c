#pragma once
// 相違一覧: a dock beside the panes with the overview of the map above the
// list of regions. Choosing a row asks for a step to its region; the frame
// tells the dock where the steps are so that the list follows them.

#include <QDockWidget>

#include <cstdint>
#include <memory>

#include "view/DifferenceIndex.h"

class DifferenceListModel;
class DifferenceOverview;
class QTableView;

class DifferenceDock final : public QDockWidget {
    Q_OBJECT
public:
    explicit DifferenceDock(QWidget* parent = nullptr);

    DifferenceOverview* overview() const { return m_overview; }
    QTableView* table() const { return m_table; }
    DifferenceListModel* model() const { return m_model; }

    // The regions to list (null: none).
    void setRegions(std::shared_ptr<const RegionList> list);
    // Selects the row of the region stepped to, without asking for a step.
    void showRegion(uint32_t region);

signals:
    // A row was chosen: the region's place in reading order.
    void regionChosen(uint32_t region);
    // The prompt of what the mouse is over, empty when it left it.
    void promptChanged(const QString& prompt);

protected:
    bool event(QEvent* event) override;

private:
    void chooseRow(int row);

    DifferenceOverview* m_overview;
    QTableView* m_table;
    DifferenceListModel* m_model;
    // Set while the dock selects a row itself.
    bool m_following = false;
};
