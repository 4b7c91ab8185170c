/*
 * Builds the main window and keeps its four panes, menu, status bar and difference dock in step.
 * Zooming, scrolling and stepping go through setZoom, followScroll and showStep, which move the
 * panes together under the m_movingPanes flag. UpdateAllViews notices a new picture by its
 * generation, drops what was known of the old one and has a comparison's map indexed. Construction
 * has a fixed order: the panes come before the swap that exchanges two of them, and the status bar
 * before the first UpdateMenuState, which reads it.
 */
#include "view/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "app/AppIcon.h"
#include "app/CommandIds.h"
#include "app/MenuState.h"
#include "app/Strings.h"
#include "store/DisplaySnapshot.h"
#include "view/COrtlanView1.h"
#include "view/COrtlanView2.h"
#include "view/COrtlanView3.h"
#include "view/COrtlanView4.h"
#include "view/DifferenceDock.h"
#include "view/DifferenceIndex.h"
#include "view/DifferenceOverview.h"
#include "view/KeyLockState.h"
#include "view/OffscreenCache.h"
#include "view/PixelReadout.h"
#include "view/StaticSplitter.h"
#include "view/StatusBarFit.h"
#include "view/UpperPanesSwap.h"

namespace {

// The smallest width and height of a splitter column or row.
constexpr int kMinimumTrack = 16;
// How often the lock keys are looked at while the window is open.
constexpr int kKeyLockPollMs = 250;

// The zoom as the status bar shows it: "100%", "6.25%", "3200%"; a factor
// between powers of two to three digits, "35.7%".
QString zoomText(PaneZoom zoom)
{
    // Ten significant digits show a power of two in full, as 1.5625 for 1/64.
    const int digits = zoom.isPowerOfTwo() ? 10 : 3;
    return QString::fromUtf8(ui::kZoomPercent).arg(QString::number(100.0 * zoom.factor(), 'g', digits));
}

// A status-bar pane of its own after the others, sunken like them.
QLabel* addStatusPane(QStatusBar* bar, const QString& name, const QString& widest)
{
    auto* label = new QLabel(bar);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Measured on the widest text plus 12 pixels, so that the pane does not change width with each
    // new value.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 12);
    bar->addPermanentWidget(label);
    return label;
}

// The widest readout: five-digit positions, every value three digits.
QString widestReadout()
{
    const QString value = QStringLiteral("255,255,255");
    return QString::fromUtf8(ui::kReadout)
        .arg(99999)
        .arg(99999)
        .arg(value, value, QString::fromUtf8(ui::kReadoutUnmatched));
}

} // namespace

CMainFrame::CMainFrame(COrtlanDoc& document, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_idleText(QString::fromUtf8(ui::kReady))
{
    // The size must be set first, because the splitter's tracks are computed from width() and
    // height() below.
    PreCreateWindow();
    m_menu = BuildMainMenu(menuBar(), this);
    for (QMenu* popup : {m_menu.file, m_menu.compare, m_menu.view, m_menu.reserve, m_menu.edit, m_menu.help}) {
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateMenuState);
        // aboutToHide comes while the popup is still up, and moving along the menu bar closes one
        // popup before the next opens. Waiting for the event loop lets the check see whether a
        // menu is really still open.
        connect(popup, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, &CMainFrame::showIdlePromptWhenMenusClosed); });
    }
    // The client area at creation: everything below the menu bar, the strip
    // the status bar takes afterwards included.
    OnCreateClient(width(), height() - menuBar()->sizeHint().height());
    OnCreate();
    m_index = new DifferenceIndex(this);
    // Regions found before the dock exists are not lost: createDock fetches them from the index
    // itself.
    connect(m_index, &DifferenceIndex::regionsFound, this, [this] {
        if (m_dock != nullptr)
            m_dock->setRegions(m_index->regionsIfFound());
    });
    m_swap = new UpperPanesSwap(m_panes[0], m_panes[1], this);
    connect(m_swap, &UpperPanesSwap::changed, this, &CMainFrame::showShownImages);
    SetTitle(QString::fromUtf8(ui::kUntitled));
    UpdateMenuState();
}

CMainFrame::~CMainFrame()
{
    // The filter sits on the application, not on this window. Where it was never installed, for
    // want of a lock key state, removing it does nothing.
    qApp->removeEventFilter(this);
    // The dock hides as the window goes, after this part of it is gone.
    if (m_dock != nullptr)
        m_dock->disconnect(this);
}

void CMainFrame::PreCreateWindow()
{
    setWindowIcon(AppIcon());
    // Three quarters of the screen, as a new document window is usually given.
    QSize size(1024, 768);
    // An available area of 1920 x 1080 gives 1440 x 810. Without a screen the 1024 x 768 above
    // stands.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = screen->availableGeometry().size() * 3 / 4;
    resize(std::max(size.width(), 480), std::max(size.height(), 360));
}

void CMainFrame::OnCreateClient(int clientWidth, int clientHeight)
{
    m_wndSplitter = new StaticSplitter(this);
    m_panes = {new COrtlanView1(m_document), new COrtlanView2(m_document), new COrtlanView3(m_document),
               new COrtlanView4(m_document)};
    // Panes 0 and 1 go to row 0, panes 2 and 3 to row 1.
    for (int i = 0; i < 4; ++i) {
        m_wndSplitter->CreateView(i / 2, i % 2, m_panes[static_cast<std::size_t>(i)]);
        connectPane(i);
    }
    // Only the first column and row are given a size, half of the client area; the second ones are
    // passed 0 and get what remains.
    m_wndSplitter->SetColumnInfo(0, clientWidth / 2, kMinimumTrack);
    m_wndSplitter->SetColumnInfo(1, 0, kMinimumTrack);
    m_wndSplitter->SetRowInfo(0, clientHeight / 2, kMinimumTrack);
    m_wndSplitter->SetRowInfo(1, 0, kMinimumTrack);
    m_wndSplitter->RecalcLayout();
    setCentralWidget(m_wndSplitter);
    // Possible before the dock and the status bar exist, because updateOverviewRect returns while
    // there is no dock.
    setActivePane(0);
    m_panes[0]->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::connectPane(int index)
{
    COrtlanView* view = m_panes.at(static_cast<std::size_t>(index));
    connect(view, &COrtlanView::activated, this, [this, index] { setActivePane(index); });
    connect(view, &COrtlanView::filesDropped, this, &CMainFrame::UpdateMenuState);
    // m_statusFit is still null when the panes are connected; the lambda reads it through `this`
    // when the pointer moves, after OnCreate has set it.
    connect(view, &COrtlanView::hovered, this,
            [this](qint64 x, qint64 y) { m_statusFit->setReadout(PixelReadoutText(x, y)); });
    connect(view, &COrtlanView::hoverLeft, this, [this] { m_statusFit->setReadout(QString()); });
    // The wheel zooms all four panes, but the one under the pointer keeps its anchor point in
    // place and leads the others when scrolling is linked.
    connect(view, &COrtlanView::zoomWheel, this, [this](COrtlanView* pane, int steps, const QPointF& anchor) {
        setZoom(steppedZoom(steps), pane, anchor);
    });
    // This runs for scrolling by the user and by the frame alike. In the second case followScroll
    // returns at once, while the overview's rectangle is still brought up to date.
    for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this, view] {
            followScroll(view);
            updateOverviewRect();
        });
}

void CMainFrame::setActivePane(int index)
{
    m_activePane = index;
    // Every pane is told, so that the one active before loses its mark.
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        m_panes[i]->setActive(static_cast<int>(i) == index);
    updateOverviewRect();
}
// Adds the message pane with all the stretch, then the indicators, the zoom and the readout.
// StatusBarFit is made after them because it is handed the finished labels; later messages and
// readouts are set through it.
void CMainFrame::OnCreate()
{
    m_wndStatusBar = statusBar();
    // The message pane is a permanent label, so that the idle text is never
    // a temporary message that a menu prompt could wipe out.
    m_messagePane = new QLabel(m_idleText, m_wndStatusBar);
    m_messagePane->setObjectName(QStringLiteral("messagePane"));
    m_wndStatusBar->addWidget(m_messagePane, 1);
    int position = 0;
    // One fixed width for all three, so that an indicator going blank does not shift its
    // neighbours.
    const int indicatorWidth = m_messagePane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12;
    for (const char* text : {ui::kIndicatorCaps, ui::kIndicatorNum, ui::kIndicatorScroll}) {
        auto* label = new QLabel(m_wndStatusBar);
        label->setObjectName(QString::fromUtf8(text));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setFixedWidth(indicatorWidth);
        m_wndStatusBar->addPermanentWidget(label);
        // The places 0, 1 and 2 stand for caps, num and scroll, the order refreshKeyLocks uses in
        // its own arrays.
        m_indicators.at(static_cast<std::size_t>(position++)) = label;
    }
    m_zoomPane = addStatusPane(m_wndStatusBar, QStringLiteral("zoomPane"), QStringLiteral("3200%"));
    m_zoomPane->setAlignment(Qt::AlignCenter);
    m_zoomPane->setText(zoomText(m_zoom));
    m_readoutPane = addStatusPane(m_wndStatusBar, QStringLiteral("readoutPane"),
                                  PixelReadoutText(99999, 99999) + QStringLiteral("255,255,255255,255,255"));
    m_statusFit = new StatusBarFit(StatusPanes{m_wndStatusBar, m_messagePane, m_indicators, m_zoomPane, m_readoutPane},
                                   widestReadout());
    // Where the platform can tell the lock keys' state, follow it; elsewhere
    // the indicators stay blank.
    if (QueryKeyLocks()) {
        // A first look now, as the timer fires only after its first interval.
        refreshKeyLocks();
        m_keyLockTimer = new QTimer(this);
        connect(m_keyLockTimer, &QTimer::timeout, this, &CMainFrame::refreshKeyLocks);
        m_keyLockTimer->start(kKeyLockPollMs);
        // The filter makes the indicators follow a key pressed in this application without waiting
        // for the timer; the timer catches changes made while another program has the keyboard.
        qApp->installEventFilter(this);
    }
}

void CMainFrame::refreshKeyLocks()
{
    const std::optional<KeyLocks> locks = QueryKeyLocks();
    // If the state cannot be read this time, all three count as off and go blank.
    const bool on[3] = {locks && locks->caps, locks && locks->num, locks && locks->scroll};
    const char* texts[3] = {ui::kIndicatorCaps, ui::kIndicatorNum, ui::kIndicatorScroll};
    bool changed = false;
    for (std::size_t i = 0; i < 3; ++i) {
        const QString text = on[i] ? QString::fromUtf8(texts[i]) : QString();
        // Compared before setText, after which the two would be equal. The timer comes here four
        // times a second, so the bar is refitted only when a text has changed.
        changed = changed || text != m_indicators[i]->text();
        m_indicators[i]->setText(text);
    }
    if (changed)
        m_statusFit->refit();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A lock key's new state is known once the key event has been handled.
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::KeyPress)
        QTimer::singleShot(0, this, &CMainFrame::refreshKeyLocks);
    // Key events are only watched here and go on to their receiver. The filter sees every event of
    // the application, so the work above must stay small.
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::SetTitle(const QString& title)
{
    setWindowTitle(title + QString::fromUtf8(ui::kCaptionSeparator) + QString::fromUtf8(ui::kAppName));
}

void CMainFrame::EnableCompareMenu()
{
    m_compareMenuEnabled = true;
    UpdateMenuState();
}

void CMainFrame::UpdateMenuState()
{
    // isHidden() asks whether the bar was hidden explicitly. isVisible() would be false until the
    // window is shown and clear the tick during construction.
    const MenuState state = ComputeMenuState(m_document, m_compareMenuEnabled, !m_wndStatusBar->isHidden());
    const std::pair<QMenu*, bool> popups[] = {{m_menu.compare, state.compareEnabled},
                                              {m_menu.reserve, state.reserveEnabled}};
    for (const auto& [popup, enabled] : popups) {
        popup->setEnabled(enabled);
        // The popup's entry in the menu bar is an action of its own and is set along with the
        // popup.
        popup->menuAction()->setEnabled(enabled);
    }
    commandAction(ID_COMPARE_RESULT)->setEnabled(state.resultEnabled);
    commandAction(ID_COMPARE_NEXT_DIFFERENCE)->setEnabled(state.differencesEnabled);
    commandAction(ID_COMPARE_PREV_DIFFERENCE)->setEnabled(state.differencesEnabled);
    commandAction(ID_VIEW_STATUS_BAR)->setChecked(state.statusBarChecked);
}

void CMainFrame::UpdateAllViews()
{
    for (COrtlanView* view : m_panes)
        view->OnUpdate();
    // An update without a new picture keeps the regions, the frame and the place in the steps. A
    // new picture always clears them, but only one that mayStep accepts is indexed again.
    if (m_shownGeneration != PictureGeneration()) {
        m_shownGeneration = PictureGeneration();
        forgetDifferences();
        if (mayStep())
            indexComparison();
    }
}

void CMainFrame::RepaintPanes()
{
    for (COrtlanView* view : m_panes)
        view->viewport()->update();
}

void CMainFrame::OnBarCheck()
{
    m_wndStatusBar->setHidden(!m_wndStatusBar->isHidden());
    UpdateMenuState();
}

void CMainFrame::ActivateNextPane(bool forward)
{
    const int count = static_cast<int>(m_panes.size());
    // Going back adds count - 1 instead of subtracting 1, which keeps the remainder from turning
    // negative: from pane 0, (0 + 3) % 4 is 3.
    setActivePane((m_activePane + (forward ? 1 : count - 1)) % count);
    m_panes[static_cast<std::size_t>(m_activePane)]->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::ZoomIn()
{
    setZoom(steppedZoom(1), nullptr, {});
}

void CMainFrame::ZoomOut()
{
    setZoom(steppedZoom(-1), nullptr, {});
}

void CMainFrame::ZoomActualSize()
{
    setZoom(PaneZoom{0}, nullptr, {});
}

void CMainFrame::ZoomToFit()
{
    // Every picture whole in its pane, the tightest deciding: the largest
    // image fills its pane, and no pane a little smaller than the others needs
    // a scroll bar for it. With no picture, 1:1.
    std::optional<PaneZoom> fit;
    for (COrtlanView* view : m_panes) {
        // A pane without a picture has no say in the fit.
        if (!view->hasExtent())
            continue;
        const PaneZoom zoom = view->fittingZoom(largestZoomLog2());
        // Compared by factor, because a fit may lie between powers of two: of 0.5 and 0.357 the
        // second is taken.
        if (!fit || zoom.factor() < fit->factor())
            fit = zoom;
    }
    setZoom(fit.value_or(PaneZoom{0}), nullptr, {});
}

// Between powers, log2 is the power below. At 35.7% it is -2: a step in gives -2 + 1 = -1, which
// is 50%, and a step out gives -1 - 1 = -2, which is 25%. The result may lie outside the allowed
// range; setZoom clamps it.
PaneZoom CMainFrame::steppedZoom(int steps) const
{
    // Between powers, the first step either way is to the power on that side.
    const int from = m_zoom.isPowerOfTwo() || steps > 0 ? m_zoom.log2 : m_zoom.log2 + 1;
    return PaneZoom{from + steps};
}

int CMainFrame::largestZoomLog2() const
{
    // The smallest limit among the panes counts, since all four share one zoom.
    int largest = kMaxZoomLog2;
    for (COrtlanView* view : m_panes)
        largest = std::min(largest, view->largestZoomLog2());
    return largest;
}

void CMainFrame::setZoom(PaneZoom zoom, COrtlanView* anchorPane, const QPointF& anchor)
{
    // Only powers of two are clamped; a fitted factor passes as it is. A step in at the largest
    // zoom is clamped back to the current one and ends at the comparison below.
    if (zoom.isPowerOfTwo())
        zoom = PaneZoom{std::clamp(zoom.log2, kMinZoomLog2, largestZoomLog2())};
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    // A new zoom can move a pane's scroll bars, and their signals would make the other panes
    // follow before they have the new zoom themselves.
    m_movingPanes = true;
    for (COrtlanView* view : m_panes) {
        const QSize visible = view->viewportDeviceSize();
        // The halves are taken as doubles so that an odd size keeps its true centre: 801 pixels
        // give 400.5.
        view->setZoom(zoom, view == anchorPane ? anchor : QPointF(visible.width() / 2.0, visible.height() / 2.0));
    }
    m_movingPanes = false;
    m_zoomPane->setText(zoomText(m_zoom));
    // This must come after the flag is cleared, or followScroll would return without doing
    // anything.
    followScroll(anchorPane != nullptr ? anchorPane : m_panes[static_cast<std::size_t>(m_activePane)]);
    updateOverviewRect();
}

void CMainFrame::SetLinkedScrolling(bool on)
{
    m_linked = on;
    commandAction(ID_VIEW_LINK_SCROLLING)->setChecked(on);
    // Switching the link on lines the other panes up with the active one at once; switching it off
    // leaves them where they are.
    followScroll(m_panes[static_cast<std::size_t>(m_activePane)]);
}

void CMainFrame::followScroll(COrtlanView* pane)
{
    // The flag also stands for moves by setZoom, showStep and CentreOn, which place each pane
    // themselves.
    if (!m_linked || m_movingPanes)
        return;
    m_movingPanes = true;
    for (COrtlanView* view : m_panes)
        if (view != pane)
            view->setScrollPosition(pane->scrollPosition());
    m_movingPanes = false;
}

bool CMainFrame::mayStep() const
{
    // Only the map of a comparison whose buffer the store still holds.
    return DisplaySnapshot.compared == 1 && SnapshotSlotIsLive(SLOT_MAP);
}

void CMainFrame::StepDifference(bool forward)
{
    if (!mayStep())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The regions may still have to be searched for, hence the wait cursor. With a null result
    // nothing moves.
    const std::shared_ptr<const RegionList> regions = m_index->regions();
    QApplication::restoreOverrideCursor();
    if (regions)
        showStep(m_differences.step(regions, forward));
}

void CMainFrame::StepToRegion(uint32_t region)
{
    // The number refers to the list already on show, so regions not yet found are not waited for.
    const std::shared_ptr<const RegionList> regions = m_index->regionsIfFound();
    if (mayStep() && regions)
        showStep(m_differences.stepTo(regions, region));
}

// Zooms first, then frames and centres the region in every pane, since centring depends on the
// final zoom. The dock is given the region's index, while the message shows the step's number out
// of the count.
void CMainFrame::showStep(const DifferenceSteps::Step& step)
{
    if (step.count == 0) {
        setIdleText(QString::fromUtf8(ui::kNoDifference));
        return;
    }
    const Region& r = step.region;
    const QRect region(r.x, r.y, r.width, r.height);
    if (m_zoomToDifferences) {
        // The active pane's size decides the zoom for all four.
        const QSize room = m_panes[static_cast<std::size_t>(m_activePane)]->viewportDeviceSize();
        setZoom(ZoomForRegion(r.width, r.height, room.width(), room.height(), m_zoom), nullptr, {});
    }
    m_movingPanes = true;
    for (COrtlanView* view : m_panes) {
        view->setRegionFrame(region);
        view->centreOn(region);
    }
    m_movingPanes = false;
    // Centring may leave the scroll bars where they were, and then no signal would have updated
    // the overview.
    updateOverviewRect();
    if (m_dock != nullptr)
        m_dock->showRegion(step.index);
    setIdleText(QString::fromUtf8(ui::kDifferenceAt)
                    .arg(step.number)
                    .arg(step.count)
                    .arg(r.x)
                    .arg(r.y)
                    .arg(r.width)
                    .arg(r.height));
}

void CMainFrame::SetLargestFirst(bool on)
{
    // No pane moves here; the order matters from the next step on.
    m_differences.setLargestFirst(on);
    commandAction(ID_COMPARE_LARGEST_FIRST)->setChecked(on);
}

void CMainFrame::SetZoomToDifferences(bool on)
{
    m_zoomToDifferences = on;
    commandAction(ID_COMPARE_ZOOM_TO_DIFFERENCE)->setChecked(on);
}

// Clears the steps, the index, the panes and the dock together, so that no frame, list or pyramid
// of the last picture remains beside the new one.
void CMainFrame::forgetDifferences()
{
    m_differences.forget();
    m_index->forget();
    for (COrtlanView* view : m_panes) {
        view->setRegionFrame(std::nullopt);
        view->setMapPyramid(nullptr);
    }
    if (m_dock != nullptr) {
        m_dock->setRegions(nullptr);
        m_dock->overview()->setPyramid(nullptr);
    }
    setIdleText(QString::fromUtf8(ui::kReady));
}

void CMainFrame::indexComparison()
{
    // Index the map first, because the pyramid handed to the panes and the overview below is read
    // back from m_index.
    m_index->index(DisplaySnapshot.image(SLOT_MAP));
    for (COrtlanView* view : m_panes)
        view->setMapPyramid(m_index->pyramid(),
                            [index = m_index](PaneZoom zoom) { return index->zoomedUnmatched(zoom); });
    if (m_dock != nullptr)
        m_dock->overview()->setPyramid(m_index->sharedPyramid());
}

void CMainFrame::CentreOn(const QPointF& imagePoint)
{
    // Each pane is centred on the point by itself; with linking on, following one another
    // meanwhile would be wasted work.
    m_movingPanes = true;
    for (COrtlanView* view : m_panes)
        view->centreOnPoint(imagePoint);
    m_movingPanes = false;
    updateOverviewRect();
}

void CMainFrame::ShowDifferenceList(bool show)
{
    // True only if the dock's visibility really changes. With no dock yet, hiding changes nothing;
    // with one, it changes when its hidden state equals `show`.
    const bool toggles = m_dock == nullptr ? show : m_dock->isHidden() == show;
    // The splitter keeps its first column and gives every change of width to
    // the second: the dock would take its room from the right-hand panes
    // alone. Both columns keep their share instead.
    const int firstColumn = m_wndSplitter->columnWidth(0);
    const int columns = firstColumn + m_wndSplitter->columnWidth(1);
    if (show && m_dock == nullptr)
        createDock();
    // Hiding a dock that was never made does not create it.
    if (m_dock != nullptr)
        m_dock->setVisible(show);
    commandAction(ID_VIEW_DIFFERENCE_LIST)->setChecked(show);
    // Before the window is shown the column widths are not yet those the user will see, so there
    // is no share to keep.
    if (!toggles || !isVisible() || columns <= 0)
        return;
    // Applies the pending layout now; otherwise the widths read next would still be the old ones.
    layout()->activate();
    const int now = m_wndSplitter->columnWidth(0) + m_wndSplitter->columnWidth(1);
    // Keeps the proportion: 500 of 1000 pixels become 500 * 800 / 1000 = 400 when 800 remain. The
    // product is formed in 64 bits so that it cannot overflow an int.
    m_wndSplitter->moveColumnBar(static_cast<int>(int64_t{firstColumn} * now / columns));
    // The panes' visible rectangles changed with the bar.
    updateOverviewRect();
}

void CMainFrame::createDock()
{
    // Made when first shown: until then the window is as it always was.
    m_dock = new DifferenceDock(this);
    addDockWidget(Qt::RightDockWidgetArea, m_dock);
    connect(m_dock, &DifferenceDock::regionChosen, this, &CMainFrame::StepToRegion);
    // An empty prompt brings the idle text back.
    connect(m_dock, &DifferenceDock::promptChanged, this,
            [this](const QString& prompt) { m_statusFit->setMessage(prompt.isEmpty() ? m_idleText : prompt); });
    connect(m_dock->overview(), &DifferenceOverview::pointChosen, this, &CMainFrame::CentreOn);
    // The signal also reports false when the dock is merely out of sight, as with a minimised
    // window. isHidden() is then still false and the tick stays.
    connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // Closed by its own button, or shown again: the menu follows.
        if (!visible && !m_dock->isHidden())
            return;
        commandAction(ID_VIEW_DIFFERENCE_LIST)->setChecked(!m_dock->isHidden());
        updateOverviewRect();
    });
    // A comparison may have been indexed before the dock was made, so it catches up here. Regions
    // still being searched for arrive later through regionsFound.
    m_dock->overview()->setPyramid(m_index->sharedPyramid());
    m_dock->setRegions(m_index->regionsIfFound());
}

void CMainFrame::updateOverviewRect()
{
    // Nothing is lost while the dock is hidden, as showing it again calls this method.
    if (m_dock == nullptr || m_dock->isHidden())
        return;
    m_dock->overview()->setVisibleRect(m_panes[static_cast<std::size_t>(m_activePane)]->visibleImageRect());
}

void CMainFrame::SetFlipped(bool on)
{
    commandAction(ID_VIEW_FLIP)->setChecked(on);
    // The status bar is not touched here; showShownImages runs on the swap's changed signal.
    m_swap->setFlipped(on);
}

void CMainFrame::SetBlinking(bool on)
{
    commandAction(ID_VIEW_BLINK)->setChecked(on);
    m_swap->setBlinking(on);
}

void CMainFrame::showShownImages()
{
    const bool on = m_swap->active();
    // As long as the images were never exchanged, no pane is made just to be hidden.
    if (!on && m_shownImagesPane == nullptr)
        return;
    const QString widest = QString::fromUtf8(ui::kShownImages).arg(2).arg(1);
    if (m_shownImagesPane == nullptr) {
        // Made when first needed: until then the bar has its usual panes.
        m_shownImagesPane = addStatusPane(m_wndStatusBar, QStringLiteral("shownImagesPane"), widest);
        m_shownImagesPane->setAlignment(Qt::AlignCenter);
        m_statusFit->addPane(m_shownImagesPane, widest);
    }
    const bool swapped = m_swap->swapped();
    // Once made, the pane is hidden rather than deleted, so it can return without being added
    // again.
    m_shownImagesPane->setVisible(on);
    // The text names image 1 then 2, or 2 then 1 while swapped.
    m_statusFit->setPaneText(m_shownImagesPane,
                             QString::fromUtf8(ui::kShownImages).arg(swapped ? 2 : 1).arg(swapped ? 1 : 2));
}

void CMainFrame::setIdleText(const QString& text)
{
    m_idleText = text;
    // An open menu keeps its prompt. The new text waits in m_idleText until
    // showIdlePromptWhenMenusClosed puts it up.
    if (QApplication::activePopupWidget() == nullptr)
        m_statusFit->setMessage(m_idleText);
}

bool CMainFrame::event(QEvent* event)
{
    // Status tips end here. QMainWindow would show them as temporary messages over the bar, hiding
    // the message pane.
    if (event->type() == QEvent::StatusTip) {
        showPrompt(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::showPrompt(const QString& prompt)
{
    // While a menu is open the pane shows the highlighted item's prompt,
    // blank for an item without one; otherwise the idle text.
    const bool menuOpen = QApplication::activePopupWidget() != nullptr;
    m_statusFit->setMessage(menuOpen ? prompt : m_idleText);
}

void CMainFrame::showIdlePromptWhenMenusClosed()
{
    // If another popup has opened in the meantime, its prompt must stay.
    if (QApplication::activePopupWidget() == nullptr)
        m_statusFit->setMessage(m_idleText);
}
