// Finding what differs in the window: the zoom the panes share, linked
// scrolling, stepping through the regions of unmatched pixels, the pixel
// readout, the active pane's frame; and screenshots at 1/4, 1 and 16.

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "GuiTestSupport.h"
#include "app/COrtlanApp.h"
#include "app/CommandIds.h"
#include "store/ImageStore.h"
#include "view/CMainFrame.h"
#include "view/COrtlanView.h"
#include "view/PanePainter.h"
#include "view/StaticSplitter.h"

using namespace guitest;

namespace {

const QColor kGrey(192, 192, 192);
const QColor kGridLine = QColor::fromRgb(kPaneGridPixel);
const QColor kRegionFrame = QColor::fromRgb(COrtlanView::kRegionFrameColour);

QColor rgb(const Rgb& c)
{
    return QColor(c.r, c.g, c.b);
}

// Three regions of unmatched pixels in reading order: two pixels touching at
// a corner (one region), a 3 x 2 block, and a single pixel lower down.
Rgb withThreeRegions(int x, int y)
{
    const bool changed = (x == 5 && y == 5) || (x == 6 && y == 6) || (x >= 40 && x < 43 && y >= 5 && y < 7) ||
                         (x == 10 && y == 20);
    return changed ? Rgb{255, 255, 255} : gradient(x, y);
}

// A Ctrl+wheel turn of `notches` over a point of a pane's viewport.
void ctrlWheel(QWidget* viewport, const QPointF& at, int notches)
{
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

} // namespace

class FindingDifferencesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void untouchedWindowShowsOnlyTheFrameAndTwoPanesMore();
    void zoomKeysStepThroughPowersOfTwo_data();
    void zoomKeysStepThroughPowersOfTwo();
    void zoomedPanesShowNearestPixelsAndTheGrid();
    void ctrlWheelKeepsThePointUnderTheCursor();
    void fitShowsTheLargestImageWholeInItsPane();
    void zoomStopsWhereAScrollBarWouldOverflow();
    void linkedScrolling();
    void stepsThroughTheRegionsAndWraps();
    void stepCentresTheRegionInEveryPane();
    void comparisonWithoutDifferenceSaysSo();
    void readoutAtZoom_data();
    void readoutAtZoom();
    void screenshotsAtAQuarterOneAndSixteen();

private:
    COrtlanView* pane(int n) const { return m_frame->pane(n); }
    void loadPair(int width, int height, Rgb (*second)(int, int), int secondWidth = -1, int secondHeight = -1);
    QString compareExactly() { return compareWith(m_frame, m_scope, Qt::Key_C); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_frame, key, modifiers);
    }
    QString message() const { return m_frame->messagePane()->text(); }

    AppFixture m_fixture;
    CMainFrame* m_frame = nullptr;
    QTemporaryDir* m_dir = nullptr;
    QObject* m_scope = nullptr;
};

void FindingDifferencesTest::init()
{
    QVERIFY(m_fixture.start(this));
    m_frame = m_fixture.frame;
    m_scope = m_fixture.scope;
    m_dir = m_fixture.dir.get();
    // Within the offscreen screen; each pane's viewport about 386 x 250.
    m_frame->resize(780, 560);
    QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    m_frame->splitter()->moveColumnBar(390);
    m_frame->splitter()->moveRowBar(260);
    QVERIFY(activate(m_frame));
}

void FindingDifferencesTest::cleanup()
{
    QVERIFY2(m_fixture.finish(), "a modal dialog was left open and had to be closed by the watchdog");
}

void FindingDifferencesTest::loadPair(int width, int height, Rgb (*second)(int, int), int secondWidth,
                                      int secondHeight)
{
    dropFiles(m_frame, 1, {writeBmp(*m_dir, "first.bmp", width, height, gradient)});
    dropFiles(m_frame, 2,
              {writeBmp(*m_dir, "second.bmp", secondWidth < 0 ? width : secondWidth,
                        secondHeight < 0 ? height : secondHeight, second)});
    QVERIFY(activate(m_frame));
}

void FindingDifferencesTest::untouchedWindowShowsOnlyTheFrameAndTwoPanesMore()
{
    // After SCRL: the zoom, then the readout, empty while the mouse is away.
    QCOMPARE(m_frame->zoomPane()->text(), QStringLiteral("100%"));
    QVERIFY(m_frame->readoutPane()->text().isEmpty());
    QVERIFY(m_frame->indicator(2)->x() < m_frame->zoomPane()->x());
    QVERIFY(m_frame->zoomPane()->x() < m_frame->readoutPane()->x());
    QVERIFY(!m_frame->commandAction(ID_VIEW_LINK_SCROLLING)->isChecked());
    QVERIFY(!m_frame->commandAction(ID_COMPARE_NEXT_DIFFERENCE)->isEnabled());
    QVERIFY(!m_frame->commandAction(ID_COMPARE_PREV_DIFFERENCE)->isEnabled());
    QCOMPARE(m_frame->statusBar()->findChildren<QLabel*>().size(), 6);

    // The active pane's frame, grey around the others; F6 moves it.
    const int edge = COrtlanView::kFocusFrameWidth - 1;
    const QColor active = QColor::fromRgb(COrtlanView::kFocusFrameColour);
    for (int expected : {1, 2}) {
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(widgetPixel(pane(n), edge, edge), n == expected ? active : kGrey);
            QCOMPARE(widgetPixel(pane(n), COrtlanView::kFocusFrameWidth, COrtlanView::kFocusFrameWidth), kGrey);
        }
        press(Qt::Key_F6);
    }

    // 1:1 from the top-left corner, scrolling alone: the Parts' panes.
    loadPair(300, 200, gradient);
    m_frame->splitter()->moveColumnBar(100);
    m_frame->splitter()->moveRowBar(100);
    QCOMPARE(widgetPixel(pane(1)->viewport(), 0, 0), rgb(gradient(0, 0)));
    QCOMPARE(widgetPixel(pane(1)->viewport(), 7, 3), rgb(gradient(7, 3)));
    pane(1)->horizontalScrollBar()->setValue(50);
    QCOMPARE(pane(2)->horizontalScrollBar()->value(), 0);
    QCOMPARE(pane(1)->horizontalScrollBar()->maximum(), 300 - pane(1)->viewport()->width());
}

void FindingDifferencesTest::zoomKeysStepThroughPowersOfTwo_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QString>("zoom");
    const QKeyCombination in(Qt::ControlModifier, Qt::Key_Plus);
    const QKeyCombination out(Qt::ControlModifier, Qt::Key_Minus);
    QTest::newRow("Ctrl++") << QList{in} << "200%";
    QTest::newRow("Ctrl+=") << QList{QKeyCombination(Qt::ControlModifier, Qt::Key_Equal)} << "200%";
    QTest::newRow("Ctrl+-") << QList{out} << "50%";
    QTest::newRow("down to 1/64 and no further") << QList<QKeyCombination>(8, out) << "1.5625%";
    QTest::newRow("up to 32 and no further") << QList<QKeyCombination>(7, in) << "3200%";
    QTest::newRow("Ctrl+0 back to 1:1")
        << QList{in, in, in, QKeyCombination(Qt::ControlModifier, Qt::Key_0)} << "100%";
    QTest::newRow("Ctrl+9 fits") << QList{QKeyCombination(Qt::ControlModifier, Qt::Key_9)} << "25%";
}

void FindingDifferencesTest::zoomKeysStepThroughPowersOfTwo()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, zoom);
    // Four times the smallest pane's width and three times its height: the
    // picture fits every pane at a quarter, that one exactly.
    QSize room = pane(1)->viewportDeviceSize();
    for (int n = 2; n <= 4; ++n)
        room = room.boundedTo(pane(n)->viewportDeviceSize());
    loadPair(4 * room.width(), 3 * room.height(), gradient);
    for (QKeyCombination key : keys)
        press(key.key(), key.keyboardModifiers());
    QCOMPARE(m_frame->zoomPane()->text(), zoom);
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(pane(n)->zoom().log2, m_frame->zoom().log2);
}

void FindingDifferencesTest::zoomedPanesShowNearestPixelsAndTheGrid()
{
    loadPair(40, 30, gradient);
    QWidget* view = pane(1)->viewport();
    m_frame->ZoomIn(); // 2: every image pixel twice in each direction
    QCOMPARE(widgetPixel(view, 2 * 7 + 1, 2 * 5), rgb(gradient(7, 5)));
    QCOMPARE(widgetPixel(view, 79, 59), rgb(gradient(39, 29)));
    QCOMPARE(widgetPixel(view, 80, 10), kGrey);
    QCOMPARE(pane(1)->contentSize(), QSize(80, 60));

    m_frame->ZoomActualSize();
    m_frame->ZoomOut(); // 1/2: every second pixel, never a blend
    QCOMPARE(widgetPixel(view, 7, 5), rgb(gradient(14, 10)));
    QCOMPARE(widgetPixel(view, 20, 5), kGrey);

    // From 8x up a line separates the pixels: the first device row and
    // column of every image pixel.
    for (int i = 0; i < 4; ++i)
        m_frame->ZoomIn();
    QCOMPARE(m_frame->zoomPane()->text(), QStringLiteral("800%"));
    QCOMPARE(widgetPixel(view, 8 * 3, 8 * 2 + 4), kGridLine);
    QCOMPARE(widgetPixel(view, 8 * 3 + 4, 8 * 2), kGridLine);
    QCOMPARE(widgetPixel(view, 8 * 3 + 1, 8 * 2 + 1), rgb(gradient(3, 2)));
    QCOMPARE(widgetPixel(view, 8 * 3 + 7, 8 * 2 + 7), rgb(gradient(3, 2)));
    m_frame->ZoomOut();
    QCOMPARE(widgetPixel(view, 4 * 3, 4 * 2), rgb(gradient(3, 2)));
}

void FindingDifferencesTest::ctrlWheelKeepsThePointUnderTheCursor()
{
    loadPair(900, 700, gradient);
    COrtlanView* wheeled = pane(1);
    wheeled->setScrollPosition(QPoint(500, 400));
    const QPointF cursor(61, 43);
    const auto under = wheeled->imageAt(cursor);
    // The other panes keep the image point at their centres.
    const QPointF centre(pane(2)->viewport()->width() / 2.0, pane(2)->viewport()->height() / 2.0);
    pane(2)->setScrollPosition(QPoint(300, 200));
    const auto centred = pane(2)->imageAt(centre);
    for (int notches : {1, 2, -1, -2}) {
        ctrlWheel(wheeled->viewport(), cursor, notches);
        QCOMPARE(wheeled->imageAt(cursor), under);
        const auto now = pane(2)->imageAt(centre);
        QVERIFY(std::abs(now.first - centred.first) <= 1 && std::abs(now.second - centred.second) <= 1);
    }
    QCOMPARE(m_frame->zoomPane()->text(), QStringLiteral("100%"));
    // Without Ctrl the wheel scrolls and leaves the zoom alone.
    QWheelEvent plain(cursor, wheeled->viewport()->mapToGlobal(cursor), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    const int before = wheeled->verticalScrollBar()->value();
    QApplication::sendEvent(wheeled->viewport(), &plain);
    QVERIFY(wheeled->verticalScrollBar()->value() > before);
    QCOMPARE(m_frame->zoomPane()->text(), QStringLiteral("100%"));
}

void FindingDifferencesTest::fitShowsTheLargestImageWholeInItsPane()
{
    // The second image is the largest: it decides, and it fits whole (its
    // height fills the pane, its width does not).
    loadPair(90, 40, gradient, 1000, 700);
    press(Qt::Key_9, Qt::ControlModifier);
    const QSize shown = pane(2)->contentSize();
    const QSize room = pane(2)->viewportDeviceSize();
    QVERIFY(shown.width() <= room.width() && shown.height() <= room.height());
    // One step more would not fit.
    QVERIFY(2 * shown.width() > room.width() || 2 * shown.height() > room.height());
    QCOMPARE(pane(2)->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(widgetPixel(pane(2)->viewport(), shown.width(), 0), kGrey);
}

void FindingDifferencesTest::zoomStopsWhereAScrollBarWouldOverflow()
{
    // 54 bytes claiming 1 x 715 million rows: at 2x the column is 1430
    // million device pixels high, at 4x more than a scroll bar counts.
    QByteArray headers(54, '\0');
    const auto put32 = [&headers](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            headers[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    headers[0] = 'B';
    headers[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 1);
    put32(22, 715000000);
    headers[26] = 1;
    headers[28] = 24;
    dropFiles(m_frame, 1, {writeFile(*m_dir, "tall.bmp", headers)});
    QVERIFY(activate(m_frame));
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(m_frame->zoomPane()->text(), QStringLiteral("200%"));
    QCOMPARE(pane(1)->verticalScrollBar()->maximum(), 1430000000 - pane(1)->viewportDeviceSize().height());
    // Its rows beyond the file are black, at the far end too.
    pane(1)->verticalScrollBar()->setValue(pane(1)->verticalScrollBar()->maximum());
    QCOMPARE(widgetPixel(pane(1)->viewport(), 1, pane(1)->viewport()->height() - 1), QColor(0, 0, 0));
    QCOMPARE(widgetPixel(pane(1)->viewport(), 2, 0), kGrey);
    press(Qt::Key_9, Qt::ControlModifier);
    QCOMPARE(m_frame->zoomPane()->text(), QStringLiteral("1.5625%"));
}

void FindingDifferencesTest::linkedScrolling()
{
    loadPair(900, 700, gradient, 900, 650);
    QAction* link = m_frame->commandAction(ID_VIEW_LINK_SCROLLING);
    // Off: each pane scrolls alone.
    pane(1)->setScrollPosition(QPoint(40, 30));
    for (int n : {2, 3, 4})
        QCOMPARE(pane(n)->scrollPosition(), QPoint(0, 0));

    // On: the others come to the active pane's place, then follow any pane.
    chooseMenuItem(m_frame, Qt::Key_V, Qt::Key_L);
    QVERIFY(link->isChecked());
    for (int n : {2, 3, 4})
        QCOMPARE(pane(n)->scrollPosition(), QPoint(40, 30));
    pane(3)->verticalScrollBar()->setValue(55);
    for (int n : {1, 2, 4})
        QCOMPARE(pane(n)->scrollPosition(), QPoint(40, 55));
    // A pane whose range ends sooner stops at its end.
    pane(1)->verticalScrollBar()->setValue(pane(1)->verticalScrollBar()->maximum());
    QCOMPARE(pane(2)->verticalScrollBar()->value(), pane(2)->verticalScrollBar()->maximum());
    QVERIFY(pane(2)->verticalScrollBar()->maximum() < pane(1)->verticalScrollBar()->maximum());

    // Zooming about the cursor in one pane brings the others to the same place.
    pane(1)->setScrollPosition(QPoint(100, 100));
    ctrlWheel(pane(4)->viewport(), QPointF(30, 20), 1);
    for (int n : {1, 2, 3})
        QCOMPARE(pane(n)->scrollPosition(), pane(4)->scrollPosition());

    // Off again: alone again.
    chooseMenuItem(m_frame, Qt::Key_V, Qt::Key_L);
    QVERIFY(!link->isChecked());
    const QPoint before = pane(2)->scrollPosition();
    pane(1)->setScrollPosition(QPoint(7, 9));
    QCOMPARE(pane(2)->scrollPosition(), before);
}

void FindingDifferencesTest::stepsThroughTheRegionsAndWraps()
{
    // At the zoom the steps find it, not zooming in on small regions.
    m_frame->SetZoomToDifferences(false);
    loadPair(60, 40, withThreeRegions);
    QVERIFY(!m_frame->commandAction(ID_COMPARE_NEXT_DIFFERENCE)->isEnabled());
    press(Qt::Key_F8);
    QCOMPARE(message(), QStringLiteral("レディ"));
    compareExactly();
    QVERIFY(activate(m_frame));
    QVERIFY(m_frame->commandAction(ID_COMPARE_NEXT_DIFFERENCE)->isEnabled());
    QVERIFY(m_frame->commandAction(ID_COMPARE_PREV_DIFFERENCE)->isEnabled());

    const QStringList forwards{"相違 1 / 3  (5, 5)  2x2", "相違 2 / 3  (40, 5)  3x2", "相違 3 / 3  (10, 20)  1x1",
                               "相違 1 / 3  (5, 5)  2x2"};
    for (const QString& expected : forwards) {
        press(Qt::Key_F8);
        QCOMPARE(message(), expected);
    }
    press(Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(message(), QStringLiteral("相違 3 / 3  (10, 20)  1x1"));
    press(Qt::Key_F8, Qt::ShiftModifier);
    press(Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(message(), QStringLiteral("相違 1 / 3  (5, 5)  2x2"));

    // The 3 x 2 block framed in every pane: a ring two pixels wide just
    // outside it, the region's own pixels untouched.
    press(Qt::Key_F8);
    for (int n = 1; n <= 4; ++n) {
        QWidget* view = pane(n)->viewport();
        QCOMPARE(widgetPixel(view, 38, 3), kRegionFrame);
        QCOMPARE(widgetPixel(view, 39, 4), kRegionFrame);
        QCOMPARE(widgetPixel(view, 44, 8), kRegionFrame);
        QCOMPARE(widgetPixel(view, 43, 6), kRegionFrame);
        QVERIFY(widgetPixel(view, 42, 6) != kRegionFrame);
        QVERIFY(widgetPixel(view, 40, 5) != kRegionFrame);
        QVERIFY(widgetPixel(view, 37, 3) != kRegionFrame);
    }
    QCOMPARE(widgetPixel(pane(3)->viewport(), 40, 5), QColor(0, 0, 0));
    // At 16x the ring moves with the pixels.
    for (int i = 0; i < 4; ++i)
        m_frame->ZoomIn();
    press(Qt::Key_F8, Qt::ShiftModifier);
    press(Qt::Key_F8);
    QCOMPARE(message(), QStringLiteral("相違 2 / 3  (40, 5)  3x2"));
    const QPoint scroll = pane(3)->scrollPosition();
    QCOMPARE(widgetPixel(pane(3)->viewport(), 16 * 40 - 1 - scroll.x(), 16 * 5 - 1 - scroll.y()), kRegionFrame);
    QCOMPARE(widgetPixel(pane(3)->viewport(), 16 * 40 + 1 - scroll.x(), 16 * 5 + 1 - scroll.y()), QColor(0, 0, 0));

    // A menu choice works the same, and the message stays after the menu closes.
    chooseMenuItem(m_frame, Qt::Key_C, Qt::Key_N);
    QTRY_COMPARE(message(), QStringLiteral("相違 3 / 3  (10, 20)  1x1"));

    // A new load ends the steps: no frame, the idle text, the items greyed.
    dropFiles(m_frame, 2, {writeBmp(*m_dir, "other.bmp", 60, 40, gradient)});
    QCOMPARE(message(), QStringLiteral("レディ"));
    QVERIFY(!pane(3)->regionFrame());
    QVERIFY(!m_frame->commandAction(ID_COMPARE_NEXT_DIFFERENCE)->isEnabled());
    // The first backward step of a new comparison is the last region.
    dropFiles(m_frame, 2, {writeBmp(*m_dir, "again.bmp", 60, 40, withThreeRegions)});
    compareExactly();
    QVERIFY(activate(m_frame));
    press(Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(message(), QStringLiteral("相違 3 / 3  (10, 20)  1x1"));
}

void FindingDifferencesTest::stepCentresTheRegionInEveryPane()
{
    auto farChange = [](int x, int y) { return x >= 700 && x < 710 && y >= 600 && y < 604 ? Rgb{0, 0, 0} : gradient(x, y); };
    dropFiles(m_frame, 1, {writeBmp(*m_dir, "first.bmp", 900, 700, gradient)});
    dropFiles(m_frame, 2, {writeBmp(*m_dir, "second.bmp", 900, 700, farChange)});
    compareExactly();
    QVERIFY(activate(m_frame));
    m_frame->ZoomIn();
    press(Qt::Key_F8);
    QCOMPARE(message(), QStringLiteral("相違 1 / 1  (700, 600)  10x4"));
    for (int n = 1; n <= 4; ++n) {
        // The region's centre, (705, 602) at 2x, in the viewport's centre.
        const QSize room = pane(n)->viewportDeviceSize();
        QCOMPARE(pane(n)->scrollPosition(), QPoint(1410 - room.width() / 2, 1204 - room.height() / 2));
    }
}

void FindingDifferencesTest::comparisonWithoutDifferenceSaysSo()
{
    loadPair(20, 10, gradient);
    compareExactly();
    QVERIFY(activate(m_frame));
    press(Qt::Key_F8);
    QCOMPARE(message(), QStringLiteral("相違なし"));
    press(Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(message(), QStringLiteral("相違なし"));
    QVERIFY(!pane(1)->regionFrame());
}

void FindingDifferencesTest::readoutAtZoom_data()
{
    QTest::addColumn<int>("zoomIn");   // steps from 1:1
    QTest::addColumn<int>("paneNumber");
    QTest::addColumn<QPoint>("at");    // image pixel
    QTest::addColumn<QString>("text");
    const auto values = [](int x, int y) {
        const Rgb c = gradient(x, y);
        return QStringLiteral("%1,%2,%3").arg(c.r).arg(c.g).arg(c.b);
    };
    QTest::newRow("matched") << 0 << 1 << QPoint(3, 2)
                             << QStringLiteral("(3, 2)  1: %1  2: %1  一致").arg(values(3, 2));
    QTest::newRow("unmatched") << 0 << 3 << QPoint(5, 5)
                               << QStringLiteral("(5, 5)  1: %1  2: 255,255,255  不一致").arg(values(5, 5));
    QTest::newRow("beyond the second image") << 0 << 2 << QPoint(18, 5)
                                             << QStringLiteral("(18, 5)  1: %1  2: —  —").arg(values(18, 5));
    QTest::newRow("beyond both") << 0 << 4 << QPoint(30, 40) << QStringLiteral("(30, 40)  1: —  2: —  —");
    QTest::newRow("at 8x") << 3 << 1 << QPoint(6, 6)
                           << QStringLiteral("(6, 6)  1: %1  2: 255,255,255  不一致").arg(values(6, 6));
    QTest::newRow("at 8x, matched") << 3 << 4 << QPoint(1, 2)
                                    << QStringLiteral("(1, 2)  1: %1  2: %1  一致").arg(values(1, 2));
}

void FindingDifferencesTest::readoutAtZoom()
{
    QFETCH(int, zoomIn);
    QFETCH(int, paneNumber);
    QFETCH(QPoint, at);
    QFETCH(QString, text);
    loadPair(24, 16, withThreeRegions, 16, 20);
    compareExactly();
    for (int i = 0; i < zoomIn; ++i)
        m_frame->ZoomIn();
    QWidget* view = pane(paneNumber)->viewport();
    const int scale = 1 << zoomIn;
    QTest::mouseMove(view, at * scale + QPoint(scale / 2, scale / 2));
    QTRY_COMPARE(m_frame->readoutPane()->text(), text);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    QVERIFY(m_frame->readoutPane()->text().isEmpty());
}

void FindingDifferencesTest::screenshotsAtAQuarterOneAndSixteen()
{
    auto picture = [](int x, int y) {
        return Rgb{static_cast<uint8_t>(x * 255 / 640), static_cast<uint8_t>(y * 255 / 480),
                   static_cast<uint8_t>(255 - (x + y) * 255 / 1120)};
    };
    auto changed = [picture](int x, int y) {
        const bool spot = (x - 400) * (x - 400) + (y - 180) * (y - 180) < 400 || (x >= 120 && x < 126 && y == 300);
        return spot ? Rgb{250, 250, 40} : picture(x, y);
    };
    m_frame->resize(1000, 720);
    m_frame->SetZoomToDifferences(false);
    dropFiles(m_frame, 1, {writeBmp(*m_dir, "first.bmp", 640, 480, picture)});
    dropFiles(m_frame, 2, {writeBmp(*m_dir, "second.bmp", 640, 480, changed)});
    compareExactly();
    QVERIFY(activate(m_frame));
    press(Qt::Key_F8);
    QVERIFY(message().startsWith(QStringLiteral("相違 1 / 2")));
    // The circle at 1/4 and 1, the short line at 16, each framed in its
    // pane's middle with the mouse over it.
    const struct {
        int log2;
        Qt::Key step; // from the circle
        const char* name;
    } shots[] = {{-2, Qt::Key_unknown, "25"}, {0, Qt::Key_unknown, "100"}, {4, Qt::Key_F8, "1600"}};
    for (const auto& shot : shots) {
        press(Qt::Key_0, Qt::ControlModifier);
        for (int i = 0; i < std::abs(shot.log2); ++i)
            press(shot.log2 < 0 ? Qt::Key_Minus : Qt::Key_Plus, Qt::ControlModifier);
        press(Qt::Key_F8, Qt::ShiftModifier);
        press(Qt::Key_F8);
        if (shot.step != Qt::Key_unknown)
            press(shot.step);
        QWidget* view = pane(3)->viewport();
        QTest::mouseMove(view, view->rect().center());
        const QString path = QStringLiteral(ORTLAN_GUI_TEST_OUTPUT_DIR "/ortlan-zoom-%1.png").arg(shot.name);
        QVERIFY(m_frame->grab().save(path));
    }
    QCOMPARE(message(), QStringLiteral("相違 2 / 2  (120, 300)  6x1"));
}

QTEST_MAIN(FindingDifferencesTest)
#include "tst_finding_differences.moc"
