/*
 * Starts ortlan-compare in a forked child, waits for it and hands back its status and output. Both
 * streams go to files that are read after the child has ended, so a long output cannot fill a pipe
 * and stall it. The argument list and the paths are built before the fork, and the child can
 * report a failed step only through its exit status: 126 for the setup, 127 for the exec.
 */
#include "CompareProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "BmpBuilder.h"

extern char** environ;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void runChild(std::vector<char*>& argv, const ProcessOptions& options, const char* outPath,
                           const char* errPath)
{
    // Opened before the chdir below, so a relative stdout path is taken from the parent's folder.
    const int out = ::open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
        ::_exit(126);
    if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0)
        ::_exit(126);
    // The program is opened while still privileged and run from that
    // descriptor: the unprivileged user may not be able to pass through the
    // folders above the build (a checkout in a private folder).
    const bool dropPrivileges = options.unprivileged && ::getuid() == 0;
    const int program = dropPrivileges ? ::open(argv[0], O_RDONLY | O_CLOEXEC) : -1;
    // Groups go first and the user id last, because changing groups needs the root rights that
    // setuid gives up.
    if (dropPrivileges &&
        (program < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        ::_exit(126);
    if (options.fileSizeLimit >= 0) {
        // Past the limit a write fails with EFBIG instead of killing the process.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(126);
    }
    if (program >= 0)
        ::fexecve(program, argv.data(), environ);
    else
        ::execv(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

ProcessResult RunCompare(const std::vector<std::string>& args, const ProcessOptions& options)
{
    TempDir capture;
    const std::string outPath = options.stdoutPath.empty() ? capture.path() + "/out" : options.stdoutPath;
    const std::string errPath = capture.path() + "/err";

    // A wrapper comes first, so that its program becomes argv[0]. argv points into these strings,
    // so words must not change once it is filled.
    std::vector<std::string> words = options.wrapper;
    words.push_back(ORTLAN_COMPARE_PATH);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        runChild(argv, options, outPath.c_str(), errPath.c_str());

    // The child has not been waited for yet, so its id cannot pass to another process even if it
    // has already ended.
    if (options.whileRunning)
        options.whileRunning(child);
    int wait = 0;
    if (::waitpid(child, &wait, 0) != child)
        throw std::runtime_error("waitpid failed");
    ProcessResult result;
    // A run ended by SIGKILL (9) gives 137.
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
    if (options.stdoutPath.empty())
        result.out = readAll(outPath);
    result.err = readAll(errPath);
    return result;
}
