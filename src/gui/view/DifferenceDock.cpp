#include "view/DifferenceDock.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTableView>

#include <algorithm>

#include "app/Strings.h"
#include "view/DifferenceListModel.h"
#include "view/DifferenceOverview.h"

namespace {

// The widest figure each column starts wide enough for: a region's number
// and pixel count up to eight digits, its place and size up to five.
constexpr const char* kWidestCells[] = {"99999999", "99999", "99999", "99999", "99999", "99999999"};

} // namespace

DifferenceDock::DifferenceDock(QWidget* parent)
    : QDockWidget(QString::fromUtf8(ui::kDifferenceListTitle), parent), m_overview(new DifferenceOverview),
      m_table(new QTableView), m_model(new DifferenceListModel(this))
{
    setObjectName(QStringLiteral("differenceDock"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_table->setObjectName(QStringLiteral("differenceTable"));
    m_table->setStatusTip(QString::fromUtf8(ui::kPromptDifferenceTable));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setCornerButtonEnabled(false);
    // A million rows: every row as high as a line and every column as wide as
    // its widest number, so that nothing is measured row by row.
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(8);
    int columnsWidth = 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString title = m_model->headerData(column, Qt::Horizontal).toString();
        // Room for the heading's sort arrow too.
        const int width = std::max(m_table->fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestCells[column])),
                                   header->fontMetrics().horizontalAdvance(title) + 16) + 10;
        header->resizeSection(column, width);
        columnsWidth += width;
    }
    header->setStretchLastSection(true);
    // Every column in view beside the vertical scroll bar.
    m_table->setMinimumWidth(columnsWidth + m_table->verticalScrollBar()->sizeHint().width() + 2 * m_table->frameWidth());
    header->setSortIndicator(0, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    chooseRow(current.row());
            });

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(m_overview);
    split->addWidget(m_table);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    setWidget(split);
}

void DifferenceDock::setRegions(std::shared_ptr<const RegionList> list)
{
    m_model->setRegions(std::move(list));
}

void DifferenceDock::showRegion(uint32_t region)
{
    const int row = m_model->rowOf(region);
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_following = true;
    const QModelIndex index = m_model->index(row, 0);
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index);
    m_following = false;
}

void DifferenceDock::chooseRow(int row)
{
    if (!m_following)
        emit regionChosen(m_model->regionAt(row));
}

bool DifferenceDock::event(QEvent* event)
{
    // Prompts of the overview and the list, which the frame shows only while
    // a menu is open, go to the frame's message pane while the mouse is over them.
    if (event->type() == QEvent::StatusTip) {
        emit promptChanged(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDockWidget::event(event);
}
