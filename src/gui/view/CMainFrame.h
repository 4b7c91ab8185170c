#pragma once
// The main window: the menu bar, a status bar (message pane, then CAP, NUM,
// SCRL, the zoom and the pixel readout) and a static 2 x 2 splitter of the
// four image panes. It shows the document's title, keeps the menu's state,
// knows the active pane, and holds what the panes share: the zoom, linked
// scrolling, the steps through the differences, flipping and blinking the
// two images in place, and the 相違一覧 dock beside the panes.

#include <QMainWindow>

#include <array>

#include "app/MainMenu.h"
#include "render/PaneZoom.h"
#include "view/DifferenceSteps.h"
#include "view/UpperPanesSwap.h"

class COrtlanDoc;
class COrtlanView;
class DifferenceDock;
class DifferenceIndex;
class QLabel;
class QStatusBar;
class QTimer;
class StaticSplitter;
class StatusBarFit;

class CMainFrame final : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(COrtlanDoc& document, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The caption: the document's title, " - ", the application name.
    void SetTitle(const QString& title);
    // Enables the 比較 popup for good.
    void EnableCompareMenu();
    // Applies the menu state derived from the document and the window.
    void UpdateMenuState();
    // Every pane takes its picture's scroll size and repaints. After a new
    // picture (a load or a comparison) the steps through the differences
    // start again.
    void UpdateAllViews();
    // Every pane repaints as it stands; one whose buffers the store has
    // released turns grey.
    void RepaintPanes();
    // Shows or hides the status bar (the ステータス バー command).
    void OnBarCheck();
    // Moves the focus to the next (or previous) of the four panes.
    void ActivateNextPane(bool forward);

    // The zoom all four panes share, and its commands: one step in or out
    // about each pane's centre (to the neighbouring power of two), 1:1, and
    // the largest image filling its pane at whatever factor that takes.
    PaneZoom zoom() const { return m_zoom; }
    void ZoomIn();
    void ZoomOut();
    void ZoomActualSize();
    void ZoomToFit();
    // スクロール連動: while on, scrolling or zooming a pane brings the
    // others to the same image position.
    void SetLinkedScrolling(bool on);
    bool linkedScrolling() const { return m_linked; }
    // 次の相違 / 前の相違: brings every pane to the next (or previous) region
    // of unmatched pixels and frames it, zooming in first on a small region
    // while 小さな相違を拡大 is on.
    void StepDifference(bool forward);
    // A step straight to a region (its place in reading order), as the list asks.
    void StepToRegion(uint32_t region);
    // 大きい順: steps take the largest regions first.
    void SetLargestFirst(bool on);
    // 小さな相違を拡大.
    void SetZoomToDifferences(bool on);
    // 入れ替え: the upper panes show each other's image until it is set off.
    void SetFlipped(bool on);
    // 点滅: the upper panes exchange their images twice a second.
    void SetBlinking(bool on);
    // Whether the upper panes show each other's image right now.
    bool upperPanesSwapped() const { return m_swap->swapped(); }
    // 相違一覧: shows or hides the dock.
    void ShowDifferenceList(bool show);
    // Centres every pane on an image point (the overview's click).
    void CentreOn(const QPointF& imagePoint);

    const MainMenu& menus() const { return m_menu; }
    QAction* commandAction(int id) const { return m_menu.action(id); }
    // Pane 1..4.
    COrtlanView* pane(int number) const { return m_panes.at(static_cast<std::size_t>(number - 1)); }
    // The number (1..4) of the active pane.
    int activePane() const { return m_activePane + 1; }
    StaticSplitter* splitter() const { return m_wndSplitter; }
    QLabel* messagePane() const { return m_messagePane; }
    QLabel* indicator(int position) const { return m_indicators.at(static_cast<std::size_t>(position)); }
    QLabel* zoomPane() const { return m_zoomPane; }
    QLabel* readoutPane() const { return m_readoutPane; }
    // The pane saying which image the upper panes show, once 入れ替え or 点滅
    // has first been set on (null before).
    QLabel* shownImagesPane() const { return m_shownImagesPane; }
    DifferenceDock* differenceDock() const { return m_dock; }
    DifferenceIndex* differenceIndex() const { return m_index; }
    QTimer* blinkTimer() const { return m_swap->blinkTimer(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PreCreateWindow();
    void OnCreateClient(int clientWidth, int clientHeight);
    void OnCreate();
    void connectPane(int index);
    void setActivePane(int index);
    void showPrompt(const QString& prompt);
    void showIdlePromptWhenMenusClosed();
    // The message pane's text while no menu is open.
    void setIdleText(const QString& text);
    void refreshKeyLocks();
    // Sets the zoom of every pane, `anchorPane` about `anchor` (device
    // pixels of its viewport), the others about their centres; a power of two
    // is kept between 1/64 and the largest a scroll bar allows.
    void setZoom(PaneZoom zoom, COrtlanView* anchorPane, const QPointF& anchor);
    // The power of two `steps` steps in (out when negative) from the zoom.
    PaneZoom steppedZoom(int steps) const;
    int largestZoomLog2() const;
    // Brings the other panes to `pane`'s position while scrolling is linked.
    void followScroll(COrtlanView* pane);
    void forgetDifferences();
    // After a comparison: the map's pyramid for the panes and the overview,
    // its regions searched for in the background.
    void indexComparison();
    void showStep(const DifferenceSteps::Step& step);
    bool mayStep() const;
    void createDock();
    // The status bar's word on what the upper panes show.
    void showShownImages();
    void updateOverviewRect();
    COrtlanDoc& m_document;
    MainMenu m_menu;
    QStatusBar* m_wndStatusBar = nullptr;
    StaticSplitter* m_wndSplitter = nullptr;
    QLabel* m_messagePane = nullptr;
    std::array<QLabel*, 3> m_indicators{};
    QLabel* m_zoomPane = nullptr;
    QLabel* m_readoutPane = nullptr;
    StatusBarFit* m_statusFit = nullptr;
    QString m_idleText;
    QTimer* m_keyLockTimer = nullptr;
    std::array<COrtlanView*, 4> m_panes{};
    int m_activePane = 0;
    bool m_compareMenuEnabled = false;
    PaneZoom m_zoom;
    bool m_linked = false;
    // Set while the frame itself moves panes, so that linking does not echo.
    bool m_movingPanes = false;
    DifferenceSteps m_differences;
    DifferenceIndex* m_index = nullptr;
    bool m_zoomToDifferences = true;
    // The pictures the panes showed at the last UpdateAllViews.
    uint64_t m_shownGeneration = 0;
    DifferenceDock* m_dock = nullptr;
    QLabel* m_shownImagesPane = nullptr;
    UpperPanesSwap* m_swap = nullptr;
};
