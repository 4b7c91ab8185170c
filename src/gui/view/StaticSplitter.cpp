/*
 * Places four panes around one column bar and one row bar. Each track stores an ideal and a
 * minimum size, and split() turns these into pixels whenever they are asked for, so layout,
 * painting and hit tests agree without a stored result. Dragging a bar or calling a move method
 * rewrites the first track's ideal, after which RecalcLayout moves the panes and repaints.
 * CreateView and the two Set...Info methods lay nothing out themselves, so RecalcLayout or a
 * resize has to follow them.
 */
#include "view/StaticSplitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include <algorithm>

StaticSplitter::StaticSplitter(QWidget* parent) : QWidget(parent), m_bar(6)
{
    // Moves with no button pressed have to arrive too, or the cursor could not change over a bar
    // before a drag starts.
    setMouseTracking(true);
}

void StaticSplitter::CreateView(int row, int column, QWidget* pane)
{
    pane->setParent(this);
    m_panes[row][column] = pane;
    // setParent hides a widget, so the pane has to be shown again after it.
    pane->show();
}

QWidget* StaticSplitter::GetPane(int row, int column) const
{
    return m_panes[row][column];
}

void StaticSplitter::SetColumnInfo(int column, int ideal, int minimum)
{
    m_columns[column] = Track{ideal, minimum};
}

void StaticSplitter::SetRowInfo(int row, int ideal, int minimum)
{
    m_rows[row] = Track{ideal, minimum};
}

std::pair<int, int> StaticSplitter::split(const Track* tracks, int total) const
{
    const int room = std::max(0, total - m_bar);
    // The first track keeps its ideal size, leaving the second its minimum;
    // when even that does not fit, the first track gives way last.
    int first = std::min(tracks[0].ideal, room - tracks[1].minimum);
    // With 606 pixels and a bar of 6, room is 600: an ideal of 400 against a second minimum of 300
    // gives 300 and 300, and a first minimum of 350 turns that into 350 and 250. The inner min
    // keeps the lower bound from passing room, which std::clamp requires.
    first = std::clamp(first, std::min(tracks[0].minimum, room), room);
    return {first, room - first};
}

int StaticSplitter::columnWidth(int column) const
{
    const auto [first, second] = split(m_columns, width());
    return column == 0 ? first : second;
}

int StaticSplitter::rowHeight(int row) const
{
    const auto [first, second] = split(m_rows, height());
    return row == 0 ? first : second;
}

void StaticSplitter::RecalcLayout()
{
    const auto [c0, c1] = split(m_columns, width());
    const auto [r0, r1] = split(m_rows, height());
    const int x[kColumns] = {0, c0 + m_bar};
    const int w[kColumns] = {c0, c1};
    const int y[kRows] = {0, r0 + m_bar};
    const int h[kRows] = {r0, r1};
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (QWidget* pane = m_panes[row][column])
                pane->setGeometry(x[column], y[row], w[column], h[row]);
    // Moving the panes does not repaint the bars' own strip, so it is asked for here.
    update();
}

// A dragged bar stops where the second track would go below its minimum.
int StaticSplitter::dragTarget(const Track* tracks, int wanted, int total) const
{
    // The max keeps the bounds in order when both minimums do not fit: 100 pixels with minimums of
    // 60 leave 34, which is raised to 60, and the bar then stays at 60.
    const int last = std::max(tracks[0].minimum, total - m_bar - tracks[1].minimum);
    return std::clamp(wanted, tracks[0].minimum, last);
}

void StaticSplitter::moveColumnBar(int firstColumnWidth)
{
    // The result is stored as the ideal, so the bar's new place also holds through later resizes.
    m_columns[0].ideal = dragTarget(m_columns, firstColumnWidth, width());
    RecalcLayout();
}

void StaticSplitter::moveRowBar(int firstRowHeight)
{
    m_rows[0].ideal = dragTarget(m_rows, firstRowHeight, height());
    RecalcLayout();
}

void StaticSplitter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void StaticSplitter::paintEvent(QPaintEvent* event)
{
    // Only the bars are the splitter's own; the panes cover the rest.
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().button());
    painter.setPen(palette().dark().color());
    const int x = columnWidth(0);
    const int y = rowHeight(0);
    painter.drawLine(x + m_bar - 1, 0, x + m_bar - 1, height());
    painter.drawLine(0, y + m_bar - 1, width(), y + m_bar - 1);
    painter.setPen(palette().light().color());
    painter.drawLine(x, 0, x, height());
    painter.drawLine(0, y, width(), y);
}

bool StaticSplitter::onColumnBar(const QPoint& at) const
{
    const int x = columnWidth(0);
    return at.x() >= x && at.x() < x + m_bar;
}

bool StaticSplitter::onRowBar(const QPoint& at) const
{
    const int y = rowHeight(0);
    return at.y() >= y && at.y() < y + m_bar;
}

void StaticSplitter::updateCursor(const QPoint& at)
{
    const bool column = onColumnBar(at);
    const bool row = onRowBar(at);
    if (column && row)
        setCursor(Qt::SizeAllCursor);
    else if (column)
        setCursor(Qt::SplitHCursor);
    else if (row)
        setCursor(Qt::SplitVCursor);
    else
        unsetCursor();
}

void StaticSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // At the crossing of the bars both move at once.
    m_draggingColumn = onColumnBar(at);
    m_draggingRow = onRowBar(at);
    // Remembers where inside the bar it was gripped, so that it does not jump: a press at 203 on a
    // bar at 200 gives 3, and a move to 253 then asks for 250.
    m_dragOffset = QPoint(at.x() - columnWidth(0), at.y() - rowHeight(0));
}

void StaticSplitter::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (!m_draggingColumn && !m_draggingRow) {
        updateCursor(at);
        return;
    }
    if (m_draggingColumn)
        m_columns[0].ideal = dragTarget(m_columns, at.x() - m_dragOffset.x(), width());
    if (m_draggingRow)
        m_rows[0].ideal = dragTarget(m_rows, at.y() - m_dragOffset.y(), height());
    RecalcLayout();
}

void StaticSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_draggingColumn = false;
        m_draggingRow = false;
    }
}
