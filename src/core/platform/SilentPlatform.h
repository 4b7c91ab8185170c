#pragma once
// A Platform with nobody to talk to: every message goes unseen, every dialog
// is cancelled. For callers that run the document without a window (tools,
// benchmarks, fuzzing), which override only what they want to watch.

#include "platform/Platform.h"

class SilentPlatform : public Platform {
public:
    void messageBox(const std::string&) override {}
    void reportFileError(const std::string&) override {}
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
    void enableCompareMenu() override {}
    void setTitle(const std::string&) override {}
    std::optional<std::string> chooseFileToOpen() override { return std::nullopt; }
    bool runSettingsDialog(int&, int&) override { return false; }
    void runResultDialog() override {}
};
