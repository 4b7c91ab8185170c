#pragma once
// The Platform of the command line. Messages go to the error stream, prefixed
// with the program's name and the file being worked on; the result report is
// shown by a function the caller hands over; windows, menus, cursors and
// dialogs have no counterpart here.

#include <functional>
#include <ostream>
#include <string>

#include "platform/Platform.h"

class TerminalPlatform final : public Platform {
public:
    TerminalPlatform(std::ostream& err, std::function<void()> showResult);

    // The file that later messages are about; empty for none.
    void setSubject(std::string subject) { m_subject = std::move(subject); }
    // How many messages and file errors have been shown so far.
    int messageCount() const { return m_messageCount; }

    void messageBox(const std::string& text) override;
    void reportFileError(const std::string& text) override;
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
    void enableCompareMenu() override {}
    void setTitle(const std::string&) override {}
    std::optional<std::string> chooseFileToOpen() override { return std::nullopt; }
    bool runSettingsDialog(int&, int&) override { return false; }
    void runResultDialog() override;
    void rebuildOffscreen(int) override {}
    void paintOffscreen(int) override {}
    void updateAllViews() override {}

private:
    std::ostream& m_err;
    std::function<void()> m_showResult;
    std::string m_subject;
    int m_messageCount = 0;
};
