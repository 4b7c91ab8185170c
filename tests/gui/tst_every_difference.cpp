// Finding every difference at any zoom: a single unmatched pixel stays visible
// in the map and masked panes below 1:1, 全体表示 fills the pane, 入れ替え and
// 点滅 show the other image in place, steps zoom in on small regions and take
// the largest first, the 相違一覧 list sorts and steps, the overview centres
// the panes; and screenshots of it all.

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include "GuiTestSupport.h"
#include "app/COrtlanApp.h"
#include "app/CommandIds.h"
#include "view/CMainFrame.h"
#include "view/COrtlanView.h"
#include "view/DifferenceDock.h"
#include "view/DifferenceListModel.h"
#include "view/DifferenceOverview.h"
#include "view/StaticSplitter.h"

using namespace guitest;

namespace {

const QColor kGrey(192, 192, 192);
const QColor kBlack(0, 0, 0);
const QColor kMaskGrey(128, 128, 128);
const QColor kRegionFrame = QColor::fromRgb(COrtlanView::kRegionFrameColour);

// A picture whose channels are odd: never black, nor the masked pane's grey.
Rgb oddPicture(int x, int y)
{
    return Rgb{static_cast<uint8_t>((x * 7) | 1), static_cast<uint8_t>((y * 5) | 1), static_cast<uint8_t>(((x + y) * 3) | 1)};
}

// The one pixel that differs in the large pair.
constexpr QPoint kChange(1377, 1041);

Rgb oddPictureChanged(int x, int y)
{
    return QPoint(x, y) == kChange ? Rgb{255, 255, 255} : oddPicture(x, y);
}

// Regions of 1, 4, 6 and 4 pixels: a single pixel, a 2 x 2 block, a 3 x 2
// block and a 4 x 1 line, in that reading order.
Rgb withFourRegions(int x, int y)
{
    const bool changed = (x == 30 && y == 3) || (x >= 5 && x < 7 && y >= 10 && y < 12) ||
                         (x >= 40 && x < 43 && y >= 20 && y < 22) || (x >= 8 && x < 12 && y == 30);
    return changed ? Rgb{255, 255, 255} : gradient(x, y);
}

QColor rgb(const Rgb& c)
{
    return QColor(c.r, c.g, c.b);
}

// Where a colour shows in a widget's picture, device pixel by device pixel.
QList<QPoint> pixelsOf(QWidget* widget, const QColor& colour)
{
    const QImage shown = widget->grab().toImage();
    QList<QPoint> found;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) == colour)
                found.append(QPoint(x, y));
    return found;
}

} // namespace

class EveryDifferenceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onePixelStaysVisibleBelowOneToOne_data();
    void onePixelStaysVisibleBelowOneToOne();
    void fitFillsThePane_data();
    void fitFillsThePane();
    void flipShowsTheOtherImageInPlace();
    void blinkAlternatesTheUpperPanesTwiceASecond();
    void stepsZoomInOnSmallRegions();
    void largestFirstWalksTheLargestRegionsFirst();
    void listSortsByEachColumnAndSelectingARowSteps();
    void overviewShowsTheMapAndCentresThePanes();
    void listTakesItsRoomFromBothColumns();
    void screenshots();

private:
    COrtlanView* pane(int n) const { return m_frame->pane(n); }
    void loadPair(int width, int height, Rgb (*first)(int, int), Rgb (*second)(int, int));
    void compare();
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_frame, key, modifiers);
    }
    QString message() const { return m_frame->messagePane()->text(); }
    DifferenceDock* openList();

    AppFixture m_fixture;
    CMainFrame* m_frame = nullptr;
};

void EveryDifferenceTest::init()
{
    QVERIFY(m_fixture.start(this));
    m_frame = m_fixture.frame;
    // Each pane's viewport about 386 x 250, as in the other finding tests.
    m_frame->resize(780, 560);
    QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    m_frame->splitter()->moveColumnBar(390);
    m_frame->splitter()->moveRowBar(260);
    QVERIFY(activate(m_frame));
}

void EveryDifferenceTest::cleanup()
{
    QVERIFY2(m_fixture.finish(), "a modal dialog was left open and had to be closed by the watchdog");
}

void EveryDifferenceTest::loadPair(int width, int height, Rgb (*first)(int, int), Rgb (*second)(int, int))
{
    dropFiles(m_frame, 1, {writeBmp(*m_fixture.dir, "first.bmp", width, height, first)});
    dropFiles(m_frame, 2, {writeBmp(*m_fixture.dir, "second.bmp", width, height, second)});
    QVERIFY(activate(m_frame));
}

void EveryDifferenceTest::compare()
{
    compareWith(m_frame, m_fixture.scope, Qt::Key_C);
    QVERIFY(activate(m_frame));
}

DifferenceDock* EveryDifferenceTest::openList()
{
    chooseMenuItem(m_frame, Qt::Key_V, Qt::Key_D);
    DifferenceDock* dock = m_frame->differenceDock();
    if (dock == nullptr || !dock->isVisible())
        return nullptr;
    activate(m_frame);
    return dock;
}

void EveryDifferenceTest::onePixelStaysVisibleBelowOneToOne_data()
{
    QTest::addColumn<int>("zoomOut"); // steps out from 1:1; -1 for 全体表示
    QTest::addColumn<bool>("large");  // panes large enough to be painted by two threads
    for (int steps : {1, 2, 4, 6})
        QTest::newRow(qPrintable(QStringLiteral("1/%1").arg(1 << steps))) << steps << false;
    QTest::newRow("全体表示") << -1 << false;
    QTest::newRow("1/2, large panes") << 1 << true;
    QTest::newRow("全体表示, large panes") << -1 << true;
}

void EveryDifferenceTest::onePixelStaysVisibleBelowOneToOne()
{
    QFETCH(int, zoomOut);
    QFETCH(bool, large);
    if (large)
        m_frame->resize(2600, 1900);
    loadPair(2000, 1500, oddPicture, oddPictureChanged);
    compare();
    if (zoomOut < 0) {
        press(Qt::Key_9, Qt::ControlModifier);
    } else {
        for (int i = 0; i < zoomOut; ++i)
            press(Qt::Key_Minus, Qt::ControlModifier);
    }
    m_frame->CentreOn(QPointF(kChange) + QPointF(0.5, 0.5));
    const PaneZoom zoom = m_frame->zoom();
    QVERIFY(zoom.factor() < 1);
    // The one device pixel that covers the change, and no other: black in
    // the map, grey in the masked picture.
    for (const auto& [n, mark] : {std::pair{3, kBlack}, {4, kMaskGrey}}) {
        const QPoint scroll = pane(n)->scrollPosition();
        const QPoint expected(static_cast<int>(zoom.deviceAt(kChange.x())) - scroll.x(),
                              static_cast<int>(zoom.deviceAt(kChange.y())) - scroll.y());
        QCOMPARE(pixelsOf(pane(n)->viewport(), mark), QList<QPoint>{expected});
    }
    if (large)
        QVERIFY(int64_t{pane(4)->viewportDeviceSize().width()} * pane(4)->viewportDeviceSize().height() >= 512 * 1024);
}

void EveryDifferenceTest::fitFillsThePane_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fillsWidth");
    QTest::newRow("tall") << QSize(300, 2100) << false;
    QTest::newRow("wide") << QSize(2000, 300) << true;
    QTest::newRow("small") << QSize(40, 20) << true;
}

void EveryDifferenceTest::fitFillsThePane()
{
    QFETCH(QSize, size);
    QFETCH(bool, fillsWidth);
    loadPair(size.width(), size.height(), gradient, gradient);
    // The smallest pane's room decides: there the picture fills one direction
    // exactly; it fits every pane whole.
    press(Qt::Key_9, Qt::ControlModifier);
    const PaneZoom fit = m_frame->zoom();
    // The scroll bars of 1:1 go once the panes have laid themselves out.
    for (int n = 1; n <= 4; ++n)
        QTRY_VERIFY(!pane(n)->horizontalScrollBar()->isVisible() && !pane(n)->verticalScrollBar()->isVisible());
    QSize room = pane(1)->viewportDeviceSize();
    for (int n = 2; n <= 4; ++n)
        room = room.boundedTo(pane(n)->viewportDeviceSize());
    for (int n = 1; n <= 4; ++n) {
        const QSize shown = pane(n)->contentSize();
        QVERIFY2(shown.width() <= room.width() && shown.height() <= room.height(),
                 qPrintable(QStringLiteral("pane %1: %2x%3 in %4x%5").arg(n).arg(shown.width()).arg(shown.height())
                                .arg(room.width()).arg(room.height())));
        QCOMPARE(fillsWidth ? shown.width() : shown.height(), fillsWidth ? room.width() : room.height());
        QCOMPARE(pane(n)->viewportDeviceSize(), pane(n)->viewportDeviceSize().expandedTo(shown));
    }
    QCOMPARE(pane(1)->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(pane(1)->verticalScrollBar()->maximum(), 0);
    // The picture's last device row and column, and grey past them.
    const QSize shown = pane(1)->contentSize();
    QCOMPARE(widgetPixel(pane(1)->viewport(), shown.width() - 1, shown.height() - 1),
             rgb(gradient(static_cast<int>(fit.imageAt(shown.width() - 1)),
                          static_cast<int>(fit.imageAt(shown.height() - 1)))));
    if (shown.width() < pane(1)->viewportDeviceSize().width()) {
        QCOMPARE(widgetPixel(pane(1)->viewport(), shown.width(), 0), kGrey);
    }
    // The zoom pane says the factor; 拡大 and 縮小 go to the powers of two
    // either side of it.
    QVERIFY(!fit.isPowerOfTwo());
    QCOMPARE(m_frame->zoomPane()->text(), QStringLiteral("%1%").arg(QString::number(100 * fit.factor(), 'g', 3)));
    press(Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(m_frame->zoom(), PaneZoom{fit.log2 + 1});
    press(Qt::Key_9, Qt::ControlModifier);
    press(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(m_frame->zoom(), PaneZoom{fit.log2});
}

void EveryDifferenceTest::flipShowsTheOtherImageInPlace()
{
    // The second image is taller: pane 1 takes its scroll range while it shows it.
    auto inverse = [](int x, int y) {
        const Rgb c = gradient(x, y);
        return Rgb{static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g), static_cast<uint8_t>(255 - c.b)};
    };
    dropFiles(m_frame, 1, {writeBmp(*m_fixture.dir, "first.bmp", 900, 600, gradient)});
    dropFiles(m_frame, 2, {writeBmp(*m_fixture.dir, "second.bmp", 900, 700, inverse)});
    QVERIFY(activate(m_frame));
    QVERIFY(m_frame->shownImagesPane() == nullptr);
    const QPoint at(123, 77);
    pane(1)->setScrollPosition(at);
    pane(2)->setScrollPosition(at);
    const int firstRange = pane(1)->verticalScrollBar()->maximum();

    press(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(m_frame->commandAction(ID_VIEW_FLIP)->isChecked());
    for (const QPoint p : {QPoint(0, 0), QPoint(10, 7), QPoint(200, 100)}) {
        QCOMPARE(widgetPixel(pane(1)->viewport(), p.x(), p.y()), rgb(inverse(at.x() + p.x(), at.y() + p.y())));
        QCOMPARE(widgetPixel(pane(2)->viewport(), p.x(), p.y()), rgb(gradient(at.x() + p.x(), at.y() + p.y())));
    }
    QCOMPARE(pane(1)->scrollPosition(), at);
    QCOMPARE(pane(1)->verticalScrollBar()->maximum(), firstRange + 100);
    QVERIFY(m_frame->shownImagesPane()->isVisible());
    QCOMPARE(m_frame->shownImagesPane()->text(), QStringLiteral("左上: 画像2  右上: 画像1"));
    // The lower panes are as they were.
    QCOMPARE(pane(3)->shownPicture(), PanePicture::ComparisonMap);

    press(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!m_frame->commandAction(ID_VIEW_FLIP)->isChecked());
    QCOMPARE(widgetPixel(pane(1)->viewport(), 10, 7), rgb(gradient(at.x() + 10, at.y() + 7)));
    QCOMPARE(widgetPixel(pane(2)->viewport(), 10, 7), rgb(inverse(at.x() + 10, at.y() + 7)));
    QCOMPARE(pane(1)->verticalScrollBar()->maximum(), firstRange);
    QVERIFY(m_frame->shownImagesPane()->isHidden());
}

void EveryDifferenceTest::blinkAlternatesTheUpperPanesTwiceASecond()
{
    loadPair(60, 40, gradient, withFourRegions);
    chooseMenuItem(m_frame, Qt::Key_V, Qt::Key_B);
    QVERIFY(m_frame->commandAction(ID_VIEW_BLINK)->isChecked());
    QCOMPARE(m_frame->blinkTimer()->interval(), 500);
    QVERIFY(m_frame->blinkTimer()->isActive());
    // (30, 3) differs: white in the second image.
    const QColor first = rgb(gradient(30, 3));
    const QColor white(255, 255, 255);
    QCOMPARE(widgetPixel(pane(1)->viewport(), 30, 3), first);
    QTRY_COMPARE_WITH_TIMEOUT(widgetPixel(pane(1)->viewport(), 30, 3), white, 1000);
    QCOMPARE(widgetPixel(pane(2)->viewport(), 30, 3), first);
    QCOMPARE(m_frame->shownImagesPane()->text(), QStringLiteral("左上: 画像2  右上: 画像1"));
    QTRY_COMPARE_WITH_TIMEOUT(widgetPixel(pane(1)->viewport(), 30, 3), first, 1000);
    QCOMPARE(m_frame->shownImagesPane()->text(), QStringLiteral("左上: 画像1  右上: 画像2"));

    // With 入れ替え on, blinking starts from the exchanged images; off, the
    // panes stay exchanged.
    QAction* blink = m_frame->commandAction(ID_VIEW_BLINK);
    blink->trigger();
    QVERIFY(!m_frame->blinkTimer()->isActive());
    QVERIFY(activate(m_frame));
    press(Qt::Key_T, Qt::ControlModifier);
    blink->trigger();
    QCOMPARE(widgetPixel(pane(1)->viewport(), 30, 3), white);
    QTRY_COMPARE_WITH_TIMEOUT(widgetPixel(pane(1)->viewport(), 30, 3), first, 1000);
    blink->trigger();
    QVERIFY(!m_frame->blinkTimer()->isActive());
    QCOMPARE(widgetPixel(pane(1)->viewport(), 30, 3), white);
    QCOMPARE(m_frame->shownImagesPane()->text(), QStringLiteral("左上: 画像2  右上: 画像1"));
}

void EveryDifferenceTest::stepsZoomInOnSmallRegions()
{
    loadPair(2000, 1500, oddPicture, oddPictureChanged);
    compare();
    press(Qt::Key_9, Qt::ControlModifier);
    QVERIFY(m_frame->zoom().factor() < 0.2);
    QVERIFY(m_frame->commandAction(ID_COMPARE_ZOOM_TO_DIFFERENCE)->isChecked());
    press(Qt::Key_F8);
    QCOMPARE(message(), QStringLiteral("相違 1 / 1  (1377, 1041)  1x1"));
    // One pixel fills a sixteenth of the pane at most: 1600 %, framed in the
    // middle of every pane.
    QCOMPARE(m_frame->zoomPane()->text(), QStringLiteral("1600%"));
    for (int n = 1; n <= 4; ++n) {
        QWidget* view = pane(n)->viewport();
        const QPoint scroll = pane(n)->scrollPosition();
        const QPoint corner(16 * kChange.x() - scroll.x(), 16 * kChange.y() - scroll.y());
        QVERIFY(std::abs(corner.x() + 8 - view->width() / 2) <= 1 && std::abs(corner.y() + 8 - view->height() / 2) <= 1);
        QCOMPARE(widgetPixel(view, corner.x() - 1, corner.y() - 1), kRegionFrame);
        QCOMPARE(widgetPixel(view, corner.x() + 16, corner.y() + 16), kRegionFrame);
    }
    QCOMPARE(widgetPixel(pane(3)->viewport(), 16 * kChange.x() - pane(3)->scrollPosition().x() + 8,
                         16 * kChange.y() - pane(3)->scrollPosition().y() + 8),
             kBlack);
    // Large enough now: the next step keeps the zoom.
    m_frame->ZoomIn();
    press(Qt::Key_F8);
    QCOMPARE(m_frame->zoomPane()->text(), QStringLiteral("3200%"));
    // Off: the steps keep the zoom they find.
    chooseMenuItem(m_frame, Qt::Key_C, Qt::Key_Z);
    QVERIFY(!m_frame->commandAction(ID_COMPARE_ZOOM_TO_DIFFERENCE)->isChecked());
    QVERIFY(activate(m_frame));
    press(Qt::Key_9, Qt::ControlModifier);
    const QString fitted = m_frame->zoomPane()->text();
    press(Qt::Key_F8);
    QCOMPARE(m_frame->zoomPane()->text(), fitted);
}

void EveryDifferenceTest::largestFirstWalksTheLargestRegionsFirst()
{
    m_frame->SetZoomToDifferences(false);
    loadPair(60, 40, gradient, withFourRegions);
    compare();
    const QStringList reading{"相違 1 / 4  (30, 3)  1x1", "相違 2 / 4  (5, 10)  2x2", "相違 3 / 4  (40, 20)  3x2",
                              "相違 4 / 4  (8, 30)  4x1"};
    press(Qt::Key_F8);
    QCOMPARE(message(), reading[0]);
    press(Qt::Key_F8);
    QCOMPARE(message(), reading[1]);
    // 大きい順 from here: the 2 x 2 block is the second largest, tied with
    // the line and before it in reading order; the steps go on from it.
    chooseMenuItem(m_frame, Qt::Key_C, Qt::Key_L);
    QVERIFY(m_frame->commandAction(ID_COMPARE_LARGEST_FIRST)->isChecked());
    QVERIFY(activate(m_frame));
    const QStringList largest{"相違 3 / 4  (8, 30)  4x1", "相違 4 / 4  (30, 3)  1x1", "相違 1 / 4  (40, 20)  3x2",
                              "相違 2 / 4  (5, 10)  2x2"};
    for (const QString& expected : largest) {
        press(Qt::Key_F8);
        QCOMPARE(message(), expected);
    }
    press(Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(message(), largest[2]);
    // A new comparison starts at the largest.
    compare();
    press(Qt::Key_F8);
    QCOMPARE(message(), largest[2]);
    // Off again: reading order from the region shown.
    chooseMenuItem(m_frame, Qt::Key_C, Qt::Key_L);
    QVERIFY(activate(m_frame));
    press(Qt::Key_F8);
    QCOMPARE(message(), reading[3]);
}

void EveryDifferenceTest::listSortsByEachColumnAndSelectingARowSteps()
{
    m_frame->SetZoomToDifferences(false);
    loadPair(60, 40, gradient, withFourRegions);
    QVERIFY(m_frame->differenceDock() == nullptr);
    DifferenceDock* dock = openList();
    QVERIFY(dock);
    QVERIFY(m_frame->commandAction(ID_VIEW_DIFFERENCE_LIST)->isChecked());
    QCOMPARE(dock->windowTitle(), QStringLiteral("相違一覧"));
    DifferenceListModel* model = dock->model();
    QCOMPARE(model->rowCount(), 0);
    compare();
    QTRY_COMPARE(model->rowCount(), 4);
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers.append(model->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(headers, (QStringList{"番号", "x", "y", "幅", "高さ", "画素数"}));
    const auto row = [model](int r) {
        QList<qlonglong> cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells.append(model->data(model->index(r, column)).toLongLong());
        return cells;
    };
    QCOMPARE(row(0), (QList<qlonglong>{1, 30, 3, 1, 1, 1}));
    QCOMPARE(row(3), (QList<qlonglong>{4, 8, 30, 4, 1, 4}));

    // Sorted by a column's heading, each way; ties in reading order.
    QHeaderView* header = dock->table()->horizontalHeader();
    const struct {
        int column;
        Qt::SortOrder order;
        QList<qlonglong> numbers;
    } sorts[] = {{5, Qt::DescendingOrder, {3, 2, 4, 1}}, {5, Qt::AscendingOrder, {1, 2, 4, 3}},
                 {1, Qt::AscendingOrder, {2, 4, 1, 3}},  {2, Qt::DescendingOrder, {4, 3, 2, 1}},
                 {3, Qt::DescendingOrder, {4, 3, 2, 1}}, {4, Qt::AscendingOrder, {1, 4, 2, 3}},
                 {0, Qt::DescendingOrder, {4, 3, 2, 1}}};
    for (const auto& sort : sorts) {
        header->setSortIndicator(sort.column, sort.order);
        QList<qlonglong> numbers;
        for (int r = 0; r < 4; ++r)
            numbers.append(row(r).at(0));
        QCOMPARE(numbers, sort.numbers);
    }

    // Choosing a row steps to its region; F8 goes on from there in the order
    // of the steps, and the list follows.
    header->setSortIndicator(5, Qt::DescendingOrder);
    dock->table()->selectRow(2); // 番号 4, the 4 x 1 line
    QCOMPARE(message(), QStringLiteral("相違 4 / 4  (8, 30)  4x1"));
    QCOMPARE(pane(1)->regionFrame(), QRect(8, 30, 4, 1));
    press(Qt::Key_F8);
    QCOMPARE(message(), QStringLiteral("相違 1 / 4  (30, 3)  1x1"));
    QCOMPARE(dock->table()->currentIndex().row(), 3);
    // Closed by the menu, and the menu item follows the dock.
    chooseMenuItem(m_frame, Qt::Key_V, Qt::Key_D);
    QVERIFY(dock->isHidden());
    QVERIFY(!m_frame->commandAction(ID_VIEW_DIFFERENCE_LIST)->isChecked());
}

void EveryDifferenceTest::overviewShowsTheMapAndCentresThePanes()
{
    loadPair(2000, 1500, oddPicture, oddPictureChanged);
    compare();
    DifferenceDock* dock = openList();
    QVERIFY(dock);
    DifferenceOverview* overview = dock->overview();
    QTRY_VERIFY(!overview->pictureRect().isEmpty());
    // The whole map fitted: the one change black where it lies, nothing else.
    const QRectF picture = overview->pictureRect();
    QVERIFY(std::abs(picture.width() / picture.height() - 2000.0 / 1500.0) < 0.02);
    const QList<QPoint> black = pixelsOf(overview, kBlack);
    QCOMPARE(black.size(), 1);
    const QPointF atChange = overview->imageAt(QPointF(black.front()) + QPointF(0.5, 0.5));
    QVERIFY(std::abs(atChange.x() - kChange.x()) < 2000.0 / picture.width() + 1);
    QVERIFY(std::abs(atChange.y() - kChange.y()) < 1500.0 / picture.height() + 1);
    // The active pane's rectangle, from the top-left corner at 1:1.
    QCOMPARE(overview->visibleRect(), pane(1)->visibleImageRect());
    QCOMPARE(overview->visibleRect().topLeft(), QPointF(0, 0));

    // Its prompt shows while the mouse is over it, as a menu item's does.
    QTest::mouseMove(overview, overview->rect().center());
    QTRY_COMPARE(message(), QStringLiteral("クリックした位置を 4 つの枠の中央に表示します"));
    QTest::mouseMove(pane(1)->viewport(), QPoint(5, 5));
    QTRY_COMPARE(message(), QStringLiteral("レディ"));

    // A click centres every pane on the image point under it.
    const QPoint click = (picture.topLeft() + QPointF(picture.width() * 0.75, picture.height() * 0.5)).toPoint();
    QTest::mouseClick(overview, Qt::LeftButton, Qt::NoModifier, click);
    const QPointF target = overview->imageAt(click);
    for (int n = 1; n <= 4; ++n) {
        const QPointF centre = pane(n)->visibleImageRect().center();
        QVERIFY2(std::abs(centre.x() - target.x()) <= 1 && std::abs(centre.y() - target.y()) <= 1,
                 qPrintable(QStringLiteral("pane %1 centred on %2, %3").arg(n).arg(centre.x()).arg(centre.y())));
    }
    QCOMPARE(overview->visibleRect(), pane(1)->visibleImageRect());
}

void EveryDifferenceTest::listTakesItsRoomFromBothColumns()
{
    StaticSplitter* splitter = m_frame->splitter();
    const auto share = [splitter] {
        return double(splitter->columnWidth(0)) / (splitter->columnWidth(0) + splitter->columnWidth(1));
    };
    const double before = share();
    const int width = splitter->columnWidth(0) + splitter->columnWidth(1);
    QVERIFY(openList());
    // The columns are narrower, in the same proportion, not the right one alone.
    QVERIFY(splitter->columnWidth(0) + splitter->columnWidth(1) < width - 100);
    QVERIFY2(std::abs(share() - before) < 0.01, qPrintable(QString::number(share())));
    // Hidden again, they take the room back in the same way.
    chooseMenuItem(m_frame, Qt::Key_V, Qt::Key_D);
    QVERIFY(m_frame->differenceDock()->isHidden());
    QCOMPARE(splitter->columnWidth(0) + splitter->columnWidth(1), width);
    QVERIFY2(std::abs(share() - before) < 0.01, qPrintable(QString::number(share())));
}

void EveryDifferenceTest::screenshots()
{
    // A 64-megapixel pair is the README's; here a 2000 x 1500 pair with one
    // changed pixel shows the same at fit, at 1/16, flipped, and with the list.
    m_frame->resize(1000, 720);
    loadPair(2000, 1500, oddPicture, oddPictureChanged);
    compare();
    const auto save = [this](const char* name) {
        const QString path = QStringLiteral(ORTLAN_GUI_TEST_OUTPUT_DIR "/ortlan-%1.png").arg(QLatin1String(name));
        QVERIFY(m_frame->grab().save(path));
    };
    const auto settle = [this] {
        for (int n = 1; n <= 4; ++n)
            QTRY_VERIFY(!pane(n)->horizontalScrollBar()->isVisible() && !pane(n)->verticalScrollBar()->isVisible());
    };
    press(Qt::Key_9, Qt::ControlModifier);
    settle();
    save("fit-one-pixel");
    press(Qt::Key_0, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Minus, Qt::ControlModifier);
    m_frame->CentreOn(QPointF(kChange));
    QCOMPARE(m_frame->zoomPane()->text(), QStringLiteral("6.25%"));
    save("sixteenth-one-pixel");
    press(Qt::Key_F8);
    press(Qt::Key_T, Qt::ControlModifier);
    QWidget* view = pane(1)->viewport();
    QTest::mouseMove(view, view->rect().center());
    save("flipped");
    press(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(openList());
    press(Qt::Key_9, Qt::ControlModifier);
    settle();
    QTRY_COMPARE(m_frame->differenceDock()->model()->rowCount(), 1);
    save("difference-list");
}

QTEST_MAIN(EveryDifferenceTest)
#include "tst_every_difference.moc"
