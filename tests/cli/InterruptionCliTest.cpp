// ortlan-compare interrupted: Ctrl-C (SIGINT) or SIGTERM at any moment of a
// folder comparison with a report, or of a single comparison writing a
// picture, removes what it made under temporary names and ends with 130 or
// 143. A run killed outright (SIGKILL) cannot, and the next report to the
// same place removes its folder, and only folders like it: named as ours for
// that place, holding the marker, older than the run, whose run is gone.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "BatchFixture.h"

namespace {

constexpr int kPairs = 80;

enum class Moment {
    AtOnce,       // as the program starts
    FolderMade,   // once the report's temporary folder is there
    FirstEntry,   // once the first entry is printed
    HalfWay,      // once half the entries are
    PictureBegun, // a single comparison: once its picture's temporary file is there
};

struct InterruptCase {
    const char* name;
    int signal;
    Moment moment;
    const char* jobs;
    friend void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }
};

// Waits (a while at most) until `ready`, then signals the process.
std::function<void(int)> SignalWhen(int signal, std::function<bool()> ready)
{
    return [signal, ready](int pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ready() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ::kill(pid, signal);
    };
}

std::size_t CountLines(const std::string& file)
{
    const std::string text = ReadText(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class Interrupted : public BatchFixture, public ::testing::WithParamInterface<InterruptCase> {
protected:
    // Pairs that differ, with pictures to make for the report: a while to
    // compare, so that the signal comes in the middle.
    void SetUp() override
    {
        const std::vector<Rgba> base = RgbaGradient(160, 160, true);
        for (int i = 0; i < kPairs; ++i) {
            std::vector<Rgba> changed = base;
            changed[static_cast<std::size_t>(i) * 97 % changed.size()].g ^= 0x55;
            const std::string name = std::string("shot-") + std::to_string(100 + i) + ".png";
            inExpected(name, PngBytes(160, 160, base));
            inActual(name, PngBytes(160, 160, changed));
        }
    }

    bool hasTemporary(const std::string& prefix) const
    {
        for (const std::string& name : folderContents())
            if (name.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
};

TEST_P(Interrupted, LeavesNothingTemporaryBehind)
{
    const InterruptCase& c = GetParam();
    ProcessOptions options;
    options.stdoutPath = path("out.jsonl");
    const std::string out = options.stdoutPath;
    std::vector<std::string> args = batchArgs({"-j", c.jobs, "--report", path("report"), "--junit", path("junit.xml")});
    std::vector<std::string> left = {".", "actual", "expected", "out.jsonl"};
    switch (c.moment) {
    case Moment::AtOnce: options.whileRunning = SignalWhen(c.signal, [] { return true; }); break;
    case Moment::FolderMade:
        options.whileRunning = SignalWhen(c.signal, [this] { return hasTemporary(".report.ortlan-report-"); });
        break;
    case Moment::FirstEntry:
        options.whileRunning = SignalWhen(c.signal, [out] { return CountLines(out) >= 1; });
        break;
    case Moment::HalfWay:
        options.whileRunning = SignalWhen(c.signal, [out] { return CountLines(out) >= kPairs / 2; });
        break;
    case Moment::PictureBegun: {
        const std::vector<Rgba> big = RgbaGradient(2400, 2400, true);
        args = {"--map", path("map.png"), "--masked", path("masked.png"), dir.write("big.png", PngBytes(2400, 2400, big)),
                dir.write("big-copy.bmp", BmpBytes(2400, 2400, std::vector<Bgr>(2400 * 2400, Bgr{1, 2, 3})))};
        left = {".", "actual", "big-copy.bmp", "big.png", "expected", "out.jsonl"};
        options.whileRunning = SignalWhen(c.signal, [this] { return hasTemporary(".map.png."); });
        break;
    }
    }
    const ProcessResult r = RunCompare(args, options);
    EXPECT_EQ(r.status, 128 + c.signal) << r.err;
    // Standard output's file is there unless the signal came before it was
    // opened.
    std::vector<std::string> contents = folderContents();
    contents.insert(contents.begin(), ".");
    if (std::find(contents.begin(), contents.end(), "out.jsonl") == contents.end())
        left.erase(std::find(left.begin(), left.end(), "out.jsonl"));
    EXPECT_EQ(contents, left);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Interrupted,
    ::testing::Values(InterruptCase{"IntAtOnce", SIGINT, Moment::AtOnce, "1"},
                      InterruptCase{"TermAtOnce", SIGTERM, Moment::AtOnce, "1"},
                      InterruptCase{"IntOnceTheFolderIsMade", SIGINT, Moment::FolderMade, "1"},
                      InterruptCase{"TermOnceTheFolderIsMade", SIGTERM, Moment::FolderMade, "4"},
                      InterruptCase{"IntAfterTheFirstEntry", SIGINT, Moment::FirstEntry, "4"},
                      InterruptCase{"TermAfterTheFirstEntry", SIGTERM, Moment::FirstEntry, "1"},
                      InterruptCase{"IntHalfWay", SIGINT, Moment::HalfWay, "2"},
                      InterruptCase{"TermHalfWay", SIGTERM, Moment::HalfWay, "1"},
                      InterruptCase{"IntWhileAPictureIsWritten", SIGINT, Moment::PictureBegun, "1"},
                      InterruptCase{"TermWhileAPictureIsWritten", SIGTERM, Moment::PictureBegun, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

using LeftOvers = BatchFixture;

TEST_F(LeftOvers, AKilledRunsFolderIsRemovedByTheNextReport)
{
    for (int i = 0; i < kPairs; ++i) {
        // Built by appending: GCC 12 warns, wrongly, of an overlapping copy
        // in the two-temporaries form here.
        std::string name = "p";
        name += std::to_string(i);
        differingPair(name + ".png", true, static_cast<unsigned>(i));
    }
    ProcessOptions killed;
    killed.stdoutPath = path("out.jsonl");
    const std::string out = killed.stdoutPath;
    killed.whileRunning = SignalWhen(SIGKILL, [out] { return CountLines(out) >= 1; });
    ProcessResult r = RunCompare(batchArgs({"-j", "1", "--report", path("report")}), killed);
    ASSERT_EQ(r.status, 128 + SIGKILL);
    std::vector<std::string> contents = folderContents();
    ASSERT_EQ(contents.size(), 4u);
    EXPECT_EQ(contents[0].rfind(".report.ortlan-report-", 0), 0u) << contents[0];

    r = RunCompare(batchArgs({"--report", path("report"), "-s"}));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"actual", "expected", "out.jsonl", "report"}));
}

TEST_F(LeftOvers, OnlyFoldersOfEarlierRunsOfOursAreRemoved)
{
    samePair("a.png");
    const auto longAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
    const auto later = std::chrono::system_clock::now() + std::chrono::hours(1);
    const auto folder = [&](const std::string& name, bool marker, std::chrono::system_clock::time_point when) {
        std::filesystem::create_directories(path(name + "/pairs"));
        if (marker)
            dir.write(name + "/.ortlan-report", BytesOf("ortlan-compare report\n"));
        const auto since = when.time_since_epoch();
        const timespec times[2] = {
            {static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count()), 0},
            {static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count()), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    };
    folder(".report.ortlan-report-aaaaaa", true, longAgo);  // left over: removed
    folder(".report.ortlan-report-bbbbbb", true, longAgo);  // its run still holds it
    folder(".report.ortlan-report-cccccc", false, longAgo); // no marker
    folder(".report.ortlan-report-dddddd", true, later);    // not older than the run
    folder(".other.ortlan-report-eeeeee", true, longAgo);   // for another report
    folder(".report.ortlan-report-fffffff", true, longAgo); // not a name of ours
    folder(".report.gggggg", true, longAgo);                // nor this
    const int held = ::open(path(".report.ortlan-report-bbbbbb/.ortlan-report").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const ProcessResult r = RunCompare(batchArgs({"--report", path("report")}));
    ::close(held);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(folderContents(),
              (std::vector<std::string>{".other.ortlan-report-eeeeee", ".report.gggggg", ".report.ortlan-report-bbbbbb",
                                        ".report.ortlan-report-cccccc", ".report.ortlan-report-dddddd",
                                        ".report.ortlan-report-fffffff", "actual", "expected", "report"}));
}

} // namespace
