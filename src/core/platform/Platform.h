#pragma once
// The seam between the document and the user: the services a person sees
// (messages, the busy cursor, menus, the title, dialogs). The document asks
// its window (or a test recorder) for these and for nothing else; what it
// asks of the panes goes through PaneRefresh. Every text is UTF-8.

#include <optional>
#include <string>

class Platform {
public:
    virtual ~Platform() = default;

    // A modal message box captioned with the application name, with an OK
    // button and the warning icon.
    virtual void messageBox(const std::string& text) = 0;

    // The standard report of a failed file operation (a read or seek error).
    virtual void reportFileError(const std::string& text) = 0;

    // The busy cursor. Use WaitCursor rather than calling these directly.
    virtual void beginWaitCursor() = 0;
    virtual void endWaitCursor() = 0;

    // Enables the Compare popup of the menu bar. Nothing ever disables it again.
    virtual void enableCompareMenu() = 0;

    // The document's title: the window shows it in its caption.
    virtual void setTitle(const std::string& title) = 0;

    // The open-file dialog; nothing when it was cancelled.
    virtual std::optional<std::string> chooseFileToOpen() = 0;

    // The settings dialog on copies of the two thresholds. Returns true when it
    // was closed with OK; only then are the copies meaningful.
    virtual bool runSettingsDialog(int& luminance, int& range) = 0;

    // The modal result report. It reads the store itself when it paints.
    virtual void runResultDialog() = 0;
};

// The busy cursor as a scope: it ends when the scope ends, or earlier through
// end(), so no return path can leave it on.
class WaitCursor {
public:
    explicit WaitCursor(Platform& platform) : m_platform(platform) { m_platform.beginWaitCursor(); }
    ~WaitCursor() { end(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void end()
    {
        if (m_active) {
            m_active = false;
            m_platform.endWaitCursor();
        }
    }

private:
    Platform& m_platform;
    bool m_active = true;
};
