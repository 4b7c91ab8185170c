// The panes on a screen scaled by 2 (run with QT_SCALE_FACTOR=2): at 1:1 one
// image pixel is one device pixel, and scrolling, zoom, the readout and the
// region frame all count in device pixels.

#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include "GuiTestSupport.h"
#include "view/CMainFrame.h"
#include "app/COrtlanApp.h"
#include "view/COrtlanView.h"
#include "view/StatusBarFit.h"

using namespace guitest;

namespace {

const QColor kGrey(192, 192, 192);

QColor rgb(const Rgb& c)
{
    return QColor(c.r, c.g, c.b);
}

// What a pane's viewport shows, one pixel per device pixel.
QImage devicePixels(COrtlanView* pane)
{
    return pane->viewport()->grab().toImage();
}

} // namespace

class ScaledScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_fixture.start(this)); }
    void cleanup() { QVERIFY2(m_fixture.finish(), "a modal dialog was left open"); }

    void oneImagePixelIsOneDevicePixel();
    void zoomReadoutAndFrameCountDevicePixels();
    void statusBarPanesStayReadableInTheDefaultWindow();

private:
    AppFixture m_fixture;
};

void ScaledScreenTest::oneImagePixelIsOneDevicePixel()
{
    QCOMPARE(m_fixture.frame->devicePixelRatioF(), 2.0);
    dropFiles(m_fixture.frame, 1, {writeBmp(*m_fixture.dir, "first.bmp", 1200, 900, gradient)});
    COrtlanView* pane = m_fixture.frame->pane(1);
    const QImage shown = devicePixels(pane);
    QCOMPARE(shown.size(), pane->viewport()->size() * 2);
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(17, 11), QPoint(101, 63)})
        QCOMPARE(shown.pixelColor(p), rgb(gradient(p.x(), p.y())));
    // The scroll range is the image less the viewport, in device pixels.
    QVERIFY(pane->viewportDeviceSize().width() < 1200);
    QCOMPARE(pane->horizontalScrollBar()->maximum(), 1200 - pane->viewportDeviceSize().width());
    pane->setScrollPosition(QPoint(7, 5));
    QCOMPARE(devicePixels(pane).pixelColor(0, 0), rgb(gradient(7, 5)));
    QCOMPARE(devicePixels(pane).pixelColor(3, 1), rgb(gradient(10, 6)));
}

void ScaledScreenTest::zoomReadoutAndFrameCountDevicePixels()
{
    m_fixture.frame->SetZoomToDifferences(false);
    auto changed = [](int x, int y) { return x == 9 && y == 4 ? Rgb{255, 255, 255} : gradient(x, y); };
    dropFiles(m_fixture.frame, 1, {writeBmp(*m_fixture.dir, "first.bmp", 40, 30, gradient)});
    dropFiles(m_fixture.frame, 2, {writeBmp(*m_fixture.dir, "second.bmp", 40, 30, changed)});
    compareWith(m_fixture.frame, m_fixture.scope, Qt::Key_C);
    QVERIFY(activate(m_fixture.frame));
    QTest::keyClick(m_fixture.frame, Qt::Key_F8);
    COrtlanView* pane = m_fixture.frame->pane(3);
    // The frame's ring hugs the pixel in device pixels.
    QImage shown = devicePixels(pane);
    const QColor frame = QColor::fromRgb(COrtlanView::kRegionFrameColour);
    QCOMPARE(shown.pixelColor(8, 3), frame);
    QCOMPARE(shown.pixelColor(10, 5), frame);
    QCOMPARE(shown.pixelColor(9, 4), QColor(0, 0, 0));
    QCOMPARE(shown.pixelColor(11, 4), frame);
    QCOMPARE(shown.pixelColor(12, 4), QColor(255, 255, 255));

    // At 2x an image pixel is 2 x 2 device pixels, one logical pixel.
    m_fixture.frame->ZoomIn();
    pane->setScrollPosition(QPoint(0, 0));
    shown = devicePixels(pane);
    QCOMPARE(shown.pixelColor(2 * 9, 2 * 4), QColor(0, 0, 0));
    QCOMPARE(shown.pixelColor(2 * 9 + 1, 2 * 4 + 1), QColor(0, 0, 0));
    QCOMPARE(shown.pixelColor(2 * 9 + 2, 2 * 4), frame);
    QCOMPARE(shown.pixelColor(2 * 9 + 4, 2 * 4), QColor(255, 255, 255));
    QCOMPARE(shown.pixelColor(80, 5), kGrey);
    QTest::mouseMove(pane->viewport(), QPoint(9, 4));
    QTRY_VERIFY(m_fixture.frame->readoutPane()->text().startsWith(QStringLiteral("(9, 4)  ")));
    QVERIFY(m_fixture.frame->readoutPane()->text().endsWith(QStringLiteral("不一致")));
}

void ScaledScreenTest::statusBarPanesStayReadableInTheDefaultWindow()
{
    // 600,000 single-pixel regions: every other pixel of every other row of
    // 3000 x 800, so that the step message and the readout are as long as a
    // large comparison makes them.
    CMainFrame* frame = m_fixture.frame;
    const int defaultWidth = frame->width();
    auto dotted = [](int x, int y) {
        const Rgb c = gradient(x, y);
        const bool dot = x % 2 == 0 && y % 2 == 0;
        return dot ? Rgb{static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g), c.b} : c;
    };
    dropFiles(frame, 1, {writeBmp(*m_fixture.dir, "first.bmp", 3000, 800, gradient)});
    dropFiles(frame, 2, {writeBmp(*m_fixture.dir, "second.bmp", 3000, 800, dotted)});
    compareWith(frame, m_fixture.scope, Qt::Key_C);
    QVERIFY(activate(frame));
    QTest::keyClick(frame, Qt::Key_F8, Qt::ShiftModifier);
    QTest::keyClick(frame, Qt::Key_T, Qt::ControlModifier);
    COrtlanView* pane = frame->pane(1);
    QTest::mouseMove(pane->viewport(), pane->viewport()->rect().center());
    QTRY_VERIFY(!frame->readoutPane()->text().isEmpty());
    QVERIFY2(frame->messagePane()->text().startsWith(QStringLiteral("相違 600000 / 600000")), qPrintable(frame->messagePane()->text()));

    // Every pane shows all of its text, on as many lines as it takes, inside
    // the bar and apart from the others.
    QStatusBar* bar = frame->statusBar();
    QList<QLabel*> panes{frame->messagePane(), frame->indicator(0), frame->indicator(1), frame->indicator(2),
                         frame->zoomPane(), frame->readoutPane(), frame->shownImagesPane()};
    int previousRight = -1;
    for (QLabel* label : panes) {
        const QString text = label->text();
        const QFontMetrics metrics = label->fontMetrics();
        const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
        QVERIFY2(StatusTextWidth(text, metrics) <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 cut: %2 in %3").arg(label->objectName(), text).arg(label->width())));
        // The bar grows to the lines once it has laid itself out.
        QTRY_VERIFY2(lines * metrics.lineSpacing() <= label->contentsRect().height(), qPrintable(label->objectName()));
        QVERIFY(label->geometry().left() > previousRight);
        previousRight = label->geometry().right();
    }
    QVERIFY(previousRight < bar->width());
    // Nothing widened the window to make room.
    QCOMPARE(frame->width(), defaultWidth);
    QVERIFY(frame->grab().save(QStringLiteral(ORTLAN_GUI_TEST_OUTPUT_DIR "/ortlan-scaled-status-bar.png")));
}

QTEST_MAIN(ScaledScreenTest)
#include "tst_scaled_screen.moc"
