#pragma once
// The main window: the menu bar, a status bar (message pane, then CAP, NUM,
// SCRL) and a static 2 x 2 splitter of the four image panes. It shows the
// document's title, keeps the menu's state and knows the active pane.

#include <QMainWindow>

#include <array>

#include "app/MainMenu.h"

class COrtlanDoc;
class COrtlanView;
class QLabel;
class QStatusBar;
class QTimer;
class StaticSplitter;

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
    // Every pane repaints from its offscreen image.
    void UpdateAllViews();
    // Shows or hides the status bar (the ステータス バー command).
    void OnBarCheck();
    // Moves the focus to the next (or previous) of the four panes.
    void ActivateNextPane(bool forward);

    const MainMenu& menus() const { return m_menu; }
    QAction* commandAction(int id) const { return m_menu.action(id); }
    // Pane 1..4.
    COrtlanView* pane(int number) const { return m_panes.at(static_cast<std::size_t>(number - 1)); }
    // The number (1..4) of the active pane.
    int activePane() const { return m_activePane + 1; }
    StaticSplitter* splitter() const { return m_wndSplitter; }
    QLabel* messagePane() const { return m_messagePane; }
    QLabel* indicator(int position) const { return m_indicators.at(static_cast<std::size_t>(position)); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PreCreateWindow();
    void OnCreateClient(int clientWidth, int clientHeight);
    void OnCreate();
    void showPrompt(const QString& prompt);
    void showIdlePromptWhenMenusClosed();
    void refreshKeyLocks();

    COrtlanDoc& m_document;
    MainMenu m_menu;
    QStatusBar* m_wndStatusBar = nullptr;
    StaticSplitter* m_wndSplitter = nullptr;
    QLabel* m_messagePane = nullptr;
    std::array<QLabel*, 3> m_indicators{};
    QTimer* m_keyLockTimer = nullptr;
    std::array<COrtlanView*, 4> m_panes{};
    int m_activePane = 0;
    bool m_compareMenuEnabled = false;
};
