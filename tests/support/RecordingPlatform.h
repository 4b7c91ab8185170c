#pragma once
// The document's surroundings for tests, its user's services and its panes
// both: it keeps every call in order, answers the dialogs from a script, and
// fails the test when a message box it recorded was never checked.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/PaneRefresh.h"
#include "platform/Platform.h"
#include "store/DisplaySnapshot.h"

class RecordingPlatform : public Platform, public PaneRefresh {
public:
    ~RecordingPlatform() override;

    // Every call, in order: "message:<text>", "fileError:<text>", "beginWait",
    // "endWait", "enableCompareMenu", "title:<text>", "chooseFile",
    // "settings", "result", "rebuild:<pane>", "paint:<pane>", "updateAllViews".
    const std::vector<std::string>& calls() const { return m_calls; }
    // Returns the calls and counts every message among them as checked.
    std::vector<std::string> takeCalls();
    // The message and file-error texts shown since the last take, now checked.
    std::vector<std::string> takeMessages();
    void clear() { takeCalls(); }

    // Dialog answers, consumed in order. An unscripted file dialog is cancelled;
    // an unscripted settings dialog is cancelled.
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::function<bool(int& luminance, int& range)>> settingsAnswers;
    // Run inside runResultDialog, while the "dialog" is open.
    std::function<void()> onResultDialog;

    // The snapshot as each pane saw it when it was rebuilt or painted.
    std::vector<DisplaySnapshotState> snapshotsSeen;
    int waitDepth() const { return m_waitDepth; }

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
    std::vector<std::string> m_calls;
    std::size_t m_checkedUpTo = 0;
    int m_waitDepth = 0;
};
