#include "view/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

#include <algorithm>

#include "app/AppIcon.h"
#include "app/CommandIds.h"
#include "app/MenuState.h"
#include "app/Strings.h"
#include "view/COrtlanView1.h"
#include "view/COrtlanView2.h"
#include "view/COrtlanView3.h"
#include "view/COrtlanView4.h"
#include "view/KeyLockState.h"
#include "view/StaticSplitter.h"

namespace {

// The smallest width and height of a splitter column or row.
constexpr int kMinimumTrack = 16;
// How often the lock keys are looked at while the window is open.
constexpr int kKeyLockPollMs = 250;

} // namespace

CMainFrame::CMainFrame(COrtlanDoc& document, QWidget* parent) : QMainWindow(parent), m_document(document)
{
    PreCreateWindow();
    m_menu = BuildMainMenu(menuBar(), this);
    for (QMenu* popup : {m_menu.file, m_menu.compare, m_menu.view, m_menu.reserve, m_menu.edit, m_menu.help}) {
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateMenuState);
        connect(popup, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, &CMainFrame::showIdlePromptWhenMenusClosed); });
    }
    // The client area at creation: everything below the menu bar, the strip
    // the status bar takes afterwards included.
    OnCreateClient(width(), height() - menuBar()->sizeHint().height());
    OnCreate();
    SetTitle(QString::fromUtf8(ui::kUntitled));
    UpdateMenuState();
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
}

void CMainFrame::PreCreateWindow()
{
    setWindowIcon(AppIcon());
    // Three quarters of the screen, as a new document window is usually given.
    QSize size(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = screen->availableGeometry().size() * 3 / 4;
    resize(std::max(size.width(), 480), std::max(size.height(), 360));
}

void CMainFrame::OnCreateClient(int clientWidth, int clientHeight)
{
    m_wndSplitter = new StaticSplitter(this);
    m_panes = {new COrtlanView1(m_document), new COrtlanView2(m_document), new COrtlanView3(m_document),
               new COrtlanView4(m_document)};
    for (int i = 0; i < 4; ++i) {
        m_wndSplitter->CreateView(i / 2, i % 2, m_panes[static_cast<std::size_t>(i)]);
        connect(m_panes[static_cast<std::size_t>(i)], &COrtlanView::activated, this,
                [this, i] { m_activePane = i; });
        connect(m_panes[static_cast<std::size_t>(i)], &COrtlanView::filesDropped, this,
                &CMainFrame::UpdateMenuState);
    }
    m_wndSplitter->SetColumnInfo(0, clientWidth / 2, kMinimumTrack);
    m_wndSplitter->SetColumnInfo(1, 0, kMinimumTrack);
    m_wndSplitter->SetRowInfo(0, clientHeight / 2, kMinimumTrack);
    m_wndSplitter->SetRowInfo(1, 0, kMinimumTrack);
    m_wndSplitter->RecalcLayout();
    setCentralWidget(m_wndSplitter);
    m_panes[0]->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OnCreate()
{
    m_wndStatusBar = statusBar();
    // The message pane is a permanent label, so that the idle text is never
    // a temporary message that a menu prompt could wipe out.
    m_messagePane = new QLabel(QString::fromUtf8(ui::kReady), m_wndStatusBar);
    m_messagePane->setObjectName(QStringLiteral("messagePane"));
    m_wndStatusBar->addWidget(m_messagePane, 1);
    int position = 0;
    for (const char* text : {ui::kIndicatorCaps, ui::kIndicatorNum, ui::kIndicatorScroll}) {
        auto* label = new QLabel(m_wndStatusBar);
        label->setObjectName(QString::fromUtf8(text));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setFixedWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        m_wndStatusBar->addPermanentWidget(label);
        m_indicators.at(static_cast<std::size_t>(position++)) = label;
    }
    // Where the platform can tell the lock keys' state, follow it; elsewhere
    // the indicators stay blank.
    if (QueryKeyLocks()) {
        refreshKeyLocks();
        m_keyLockTimer = new QTimer(this);
        connect(m_keyLockTimer, &QTimer::timeout, this, &CMainFrame::refreshKeyLocks);
        m_keyLockTimer->start(kKeyLockPollMs);
        qApp->installEventFilter(this);
    }
}

void CMainFrame::refreshKeyLocks()
{
    const std::optional<KeyLocks> locks = QueryKeyLocks();
    const bool on[3] = {locks && locks->caps, locks && locks->num, locks && locks->scroll};
    const char* texts[3] = {ui::kIndicatorCaps, ui::kIndicatorNum, ui::kIndicatorScroll};
    for (std::size_t i = 0; i < 3; ++i)
        m_indicators[i]->setText(on[i] ? QString::fromUtf8(texts[i]) : QString());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A lock key's new state is known once the key event has been handled.
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::KeyPress)
        QTimer::singleShot(0, this, &CMainFrame::refreshKeyLocks);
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
    const MenuState state = ComputeMenuState(m_document, m_compareMenuEnabled, !m_wndStatusBar->isHidden());
    const std::pair<QMenu*, bool> popups[] = {{m_menu.compare, state.compareEnabled},
                                              {m_menu.reserve, state.reserveEnabled}};
    for (const auto& [popup, enabled] : popups) {
        popup->setEnabled(enabled);
        popup->menuAction()->setEnabled(enabled);
    }
    commandAction(ID_COMPARE_RESULT)->setEnabled(state.resultEnabled);
    commandAction(ID_VIEW_STATUS_BAR)->setChecked(state.statusBarChecked);
}

void CMainFrame::UpdateAllViews()
{
    for (COrtlanView* view : m_panes)
        view->OnUpdate();
}

void CMainFrame::OnBarCheck()
{
    m_wndStatusBar->setHidden(!m_wndStatusBar->isHidden());
    UpdateMenuState();
}

void CMainFrame::ActivateNextPane(bool forward)
{
    const int count = static_cast<int>(m_panes.size());
    m_activePane = (m_activePane + (forward ? 1 : count - 1)) % count;
    m_panes[static_cast<std::size_t>(m_activePane)]->setFocus(Qt::OtherFocusReason);
}

bool CMainFrame::event(QEvent* event)
{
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
    m_messagePane->setText(menuOpen ? prompt : QString::fromUtf8(ui::kReady));
}

void CMainFrame::showIdlePromptWhenMenusClosed()
{
    if (QApplication::activePopupWidget() == nullptr)
        m_messagePane->setText(QString::fromUtf8(ui::kReady));
}
