#pragma once
// The document's surroundings in the desktop application: message boxes, the
// busy cursor, dialogs, the caption, the menu and the panes of the main frame.

#include <QString>

#include "platform/PaneRefresh.h"
#include "platform/Platform.h"

class CMainFrame;

class QtPlatform final : public Platform, public PaneRefresh {
public:
    // The frame is attached once it exists; until then the window services
    // have nothing to act on.
    void attachFrame(CMainFrame* frame) { m_frame = frame; }

    void messageBox(const std::string& text) override;
    void reportFileError(const std::string& text) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;
    void enableCompareMenu() override;
    void setTitle(const std::string& title) override;
    std::optional<std::string> chooseFileToOpen() override;
    bool runSettingsDialog(int& luminance, int& range) override;
    void runResultDialog() override;

    void rebuildOffscreen(int pane) override;
    void paintOffscreen(int pane) override;
    void updateAllViews() override;

private:
    void repaintPanesAfterFailedLoad();
    // The open dialog starts in the folder of the last image chosen or loaded.
    void rememberFolderOf(const QString& path);

    CMainFrame* m_frame = nullptr;
    QString m_lastFolder;
};
