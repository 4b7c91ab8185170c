// ortlan-compare where memory checking and a full disk make the usual paths
// hard: every run must end cleanly, with no memory error, no leak and no
// partial output file.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliFixture.h"

namespace {

using HostileEnvironmentTest = CliFixture;

#ifdef ORTLAN_VALGRIND
// Memcheck exits with this status when it finds an error or a definite leak.
constexpr int kValgrindError = 99;

ProcessResult RunUnderValgrind(const std::vector<std::string>& args)
{
    ProcessOptions options;
    options.wrapper = {ORTLAN_VALGRIND, "--quiet", "--error-exitcode=99", "--leak-check=full",
                       "--show-leak-kinds=definite,indirect", "--errors-for-leak-kinds=definite,indirect",
                       "--track-origins=yes"};
    return RunCompare(args, options);
}

TEST_F(HostileEnvironmentTest, MemcheckFindsNoErrorAndNoLeak)
{
    const std::string a = bmp("a.bmp", 7, 5, GradientPixels(7, 5));
    auto changed = GradientPixels(6, 6);
    changed[8] = {255, 0, 0};
    const std::string b = bmp("b.bmp", 6, 6, changed, BmpOptions().withTopDown());
    const std::string cut = bmp("cut.bmp", 4, 4, GradientPixels(4, 4), BmpOptions().withCutAt(70));
    const std::string refused = bmp("eight.bmp", 2, 2, GradientPixels(2, 2), BmpOptions().withBitCount(8));
    const std::string empty = bmp("empty.bmp", 0, 0, {}, BmpOptions().withWidthField(3).withHeightField(0));
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--map", path("map.bmp"), "--masked", path("masked.bmp"), a, b}, 1},
        {{"--method", "tolerant", "--luminance", "255", "--allow-size-change", a, b}, 0},
        {{"--method", "neighbourhood", "--json", a, b}, 1},
        // Bytes the file lacks read as zero, never as uninitialised memory.
        {{"--method", "neighbourhood", "--luminance", "0", cut, a}, 1},
        {{a, refused}, 2},
        {{a, empty}, 2},
        {{a, path("missing.bmp")}, 2},
        {{"--range", "9", a, b}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProcessResult r = RunUnderValgrind(c.args);
        EXPECT_NE(r.status, kValgrindError) << r.err;
        EXPECT_EQ(r.status, c.status) << r.err;
    }
}
#endif

// A real full disk: a 16 KiB tmpfs mounted in a private mount namespace (as
// root, or as an ordinary user where user namespaces are allowed).
TEST_F(HostileEnvironmentTest, FullDiskLeavesNoPartialPicture)
{
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no private mount namespace here to mount a small tmpfs in";
    const std::string a = bmp("a.bmp", 100, 100, GradientPixels(100, 100));
    const std::string disk = path("disk");
    const std::string report = path("report");
    std::filesystem::create_directory(disk);
    // The map needs 54 + 100 * 300 bytes, more than the disk holds.
    const std::string script = "mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 100; \"$2\" -s --map \"$1/map.bmp\" "
                               "\"$3\" \"$3\" 2>\"$4.err\"; echo $? >\"$4\"; ls -A \"$1\" >>\"$4\"";
    const std::string command = "unshare -rm sh -c '" + script + "' sh \"" + disk + "\" \"" ORTLAN_COMPARE_PATH
                                "\" \"" + a + "\" \"" + report + "\"";
    const int shell = std::system(command.c_str());
    if (WEXITSTATUS(shell) == 100)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "2\n"); // trouble, and nothing left on the disk
    std::ifstream err(report + ".err");
    std::stringstream errText;
    errText << err.rdbuf();
    EXPECT_NE(errText.str().find("No space left on device"), std::string::npos) << errText.str();
}

} // namespace
