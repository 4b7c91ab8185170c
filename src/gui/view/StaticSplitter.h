#pragma once
// A fixed grid of 2 x 2 panes with one column bar and one row bar: moving a
// bar moves it for both rows (or both columns). The first column and row keep
// their ideal size, the last ones take what is left, as the frame grows or
// shrinks; every column and row keeps at least its minimum where it fits.

#include <QWidget>

#include <utility>

class StaticSplitter final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 2;
    static constexpr int kColumns = 2;

    explicit StaticSplitter(QWidget* parent = nullptr);

    // Puts `pane` into the cell (row first, then column) and takes it over.
    void CreateView(int row, int column, QWidget* pane);
    QWidget* GetPane(int row, int column) const;

    void SetColumnInfo(int column, int ideal, int minimum);
    void SetRowInfo(int row, int ideal, int minimum);
    // Lays the panes out again after the sizes changed.
    void RecalcLayout();

    // The current sizes of a column and a row, in pixels.
    int columnWidth(int column) const;
    int rowHeight(int row) const;
    // The width of a bar in pixels.
    int barSize() const { return m_bar; }

    // Moves the bars as a drag does, to the first column's width and the first
    // row's height given.
    void moveColumnBar(int firstColumnWidth);
    void moveRowBar(int firstRowHeight);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Track {
        int ideal = 0;
        int minimum = 0;
    };
    // Sizes of the first and second track along a length of `total`.
    std::pair<int, int> split(const Track* tracks, int total) const;
    int dragTarget(const Track* tracks, int wanted, int total) const;
    void updateCursor(const QPoint& at);
    bool onColumnBar(const QPoint& at) const;
    bool onRowBar(const QPoint& at) const;

    QWidget* m_panes[kRows][kColumns] = {};
    Track m_columns[kColumns];
    Track m_rows[kRows];
    int m_bar;
    bool m_draggingColumn = false;
    bool m_draggingRow = false;
    QPoint m_dragOffset;
};
