#pragma once
// A quiet Platform for the fuzz targets: it answers nothing, counts what the
// document asked for, and lets the target check the rules every run must keep.

#include <cstdio>
#include <cstdlib>

#include "platform/PaneRefresh.h"
#include "platform/SilentPlatform.h"

class FuzzPlatform final : public SilentPlatform, public PaneRefresh {
public:
    int messages = 0;
    int waitDepth = 0;
    int rebuilds = 0;

    void messageBox(const std::string&) override { ++messages; }
    void reportFileError(const std::string&) override { ++messages; }
    void beginWaitCursor() override { ++waitDepth; }
    void endWaitCursor() override
    {
        if (--waitDepth < 0)
            fail("the wait cursor was ended more often than begun");
    }
    void rebuildOffscreen(int) override { ++rebuilds; }
    void paintOffscreen(int) override {}
    void updateAllViews() override {}

    [[noreturn]] static void fail(const char* what)
    {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
};

inline void FuzzCheck(bool condition, const char* what)
{
    if (!condition)
        FuzzPlatform::fail(what);
}
