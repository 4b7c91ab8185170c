#pragma once
// Runs the real ortlan-compare program as a child process and collects what
// it printed and how it ended.

#include <functional>
#include <string>
#include <vector>

struct ProcessResult {
    int status = -1; // the exit status; 128 + the signal number when a signal ended it
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::string workingFolder;  // empty: this process's own
    std::string stdoutPath;     // empty: collected into ProcessResult::out
    long long fileSizeLimit = -1; // bytes any file the child writes may reach; -1: no limit
    std::vector<std::string> wrapper; // a program and its arguments that run ortlan-compare (e.g. valgrind)
    // Run as the unprivileged user "nobody" when the tests run as root, so
    // that file permissions hold for it.
    bool unprivileged = false;
    // Called with the child's process id while it runs (to signal it, say);
    // the child is waited for when it returns.
    std::function<void(int)> whileRunning;
};

// The user id and group id RunCompare's `unprivileged` runs as.
inline constexpr unsigned kNobody = 65534;

ProcessResult RunCompare(const std::vector<std::string>& args, const ProcessOptions& options = {});
