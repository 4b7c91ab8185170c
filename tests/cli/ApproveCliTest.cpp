// ortlan-compare --approve as a process, on a run of two real folders: what
// each choice of statuses and options approves, and the next --batch run
// matching for it; --dry-run changing nothing; every refusal changing
// nothing either; permissions kept and no temporary file left behind.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "BatchFixture.h"
#include "batch/ReportFolder.h"

namespace {

using Json = nlohmann::json;

// Every file under `root`, by relative path, with its bytes.
std::map<std::string, std::string> Tree(const std::string& root)
{
    // A sorted map lets two snapshots be compared with a plain ==. Folders themselves are not
    // listed, and a link to a file is read through to its target's bytes.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), root).string()] = ReadText(e.path().string());
    return files;
}

// Tests on the standard trees call run() first, then approve(), then nextRun(), which compares the
// files again and so shows what really changed on disk.
class ApproveCliTest : public BatchFixture {
protected:
    // a.png and sub/b.png differ, new/n.png is new, gone.png missing,
    // same.png matched; the run's report and its lines.
    void run()
    {
        differingPair("a.png");
        differingPair("sub/b.png", true, 1);
        inActual("new/n.png", Picture(true, 2));
        inExpected("gone.png", Picture(true, 3));
        samePair("same.png", true, 4);
        ProcessOptions options;
        // One run gives both forms of RESULTS, the report folder and the lines, so a test can
        // approve from either.
        options.stdoutPath = path("run.jsonl");
        // ASSERT_EQ returns from run() only: a failure is recorded here while the calling test
        // goes on.
        ASSERT_EQ(RunCompare(batchArgs({"--report", path("report")}), options).status, 1);
    }

    ProcessResult approve(std::vector<std::string> options, const std::string& results = {},
                          const std::string& expectedDir = {})
    {
        // Empty `results` stands for the report folder of run(), empty `expectedDir` for the
        // folder the run compared.
        std::vector<std::string> args = {"--approve", results.empty() ? path("report") : results,
                                         expectedDir.empty() ? expected : expectedDir, actual};
        args.insert(args.end(), options.begin(), options.end());
        return RunCompare(args);
    }

    // "path status" of each entry of a new run.
    std::vector<std::string> nextRun() { return PathsAndStatuses(RunCompare(batchArgs()).out); }
};

// One row of the table: `lines` is the exact standard output of the approval, `nextRun` the full
// list of entries a new run must then give.
struct ApproveCase {
    const char* name;
    std::vector<std::string> options;
    bool fromLines; // RESULTS the JSON Lines rather than the report folder
    const char* lines;
    std::vector<std::string> nextRun;
    friend void PrintTo(const ApproveCase& c, std::ostream* os) { *os << c.name; }
};

class ApproveCases : public ApproveCliTest, public ::testing::WithParamInterface<ApproveCase> {};

TEST_P(ApproveCases, ApprovesTheChosenEntriesAndTheNextRunMatchesThem)
{
    const ApproveCase& c = GetParam();
    run();
    const ProcessResult r = approve(c.options, c.fromLines ? path("run.jsonl") : std::string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.lines);
    EXPECT_EQ(nextRun(), c.nextRun);
    // What was taken is the actual file, byte for byte.
    for (const std::string& entry : c.nextRun) {
        // The first space ends the path because no path in the table holds one: "sub/b.png
        // matched" gives "sub/b.png".
        const std::string relative = entry.substr(0, entry.find(' '));
        // same.png matched from the start and was never approved, so the check is for the other
        // matched entries.
        if (entry.ends_with(" matched") && relative != "same.png") {
            EXPECT_EQ(ReadText(expected + "/" + relative), ReadText(actual + "/" + relative)) << relative;
        }
    }
}

// gone.png stays missing without --approve-missing, even under "*.png", which fits its name. That
// pattern takes sub/b.png as well, so the star crosses a slash.
INSTANTIATE_TEST_SUITE_P(
    Table, ApproveCases,
    ::testing::Values(
        ApproveCase{"DifferAndNew", {}, false, "updated a.png\nadded new/n.png\nupdated sub/b.png\n",
                    {"a.png matched", "gone.png missing", "new/n.png matched", "same.png matched", "sub/b.png matched"}},
        ApproveCase{"FromTheLines", {}, true, "updated a.png\nadded new/n.png\nupdated sub/b.png\n",
                    {"a.png matched", "gone.png missing", "new/n.png matched", "same.png matched", "sub/b.png matched"}},
        ApproveCase{"MissingToo", {"--approve-missing"}, false,
                    "updated a.png\nremoved gone.png\nadded new/n.png\nupdated sub/b.png\n",
                    {"a.png matched", "new/n.png matched", "same.png matched", "sub/b.png matched"}},
        ApproveCase{"OnlyAFolder", {"--only", "sub/*"}, false, "updated sub/b.png\n",
                    {"a.png differ", "gone.png missing", "new/n.png new", "same.png matched", "sub/b.png matched"}},
        ApproveCase{"OnlyRepeated", {"--only", "a.png", "--only=gone.png", "--approve-missing"}, false,
                    "updated a.png\nremoved gone.png\n",
                    {"a.png matched", "new/n.png new", "same.png matched", "sub/b.png differ"}},
        ApproveCase{"OnlyMatchesAcrossFolders", {"--only", "*.png"}, false,
                    "updated a.png\nadded new/n.png\nupdated sub/b.png\n",
                    {"a.png matched", "gone.png missing", "new/n.png matched", "same.png matched", "sub/b.png matched"}},
        ApproveCase{"Quiet", {"-s", "--only", "new/?.png"}, false, "",
                    {"a.png differ", "gone.png missing", "new/n.png matched", "same.png matched", "sub/b.png differ"}}),
    [](const ::testing::TestParamInfo<ApproveCase>& info) { return info.param.name; });

TEST_F(ApproveCliTest, SaysWhatItDidAndWhatItLeft)
{
    run();
    // A pattern that selects nothing is a remark on standard error, not a failure: the status
    // stays 0 and a.png is still approved.
    ProcessResult r = approve({"--only", "a.png", "--only", "nothing*"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Of the four entries that did not match, one is approved and three (gone.png, new/n.png,
    // sub/b.png) are left out. same.png is in neither count.
    EXPECT_EQ(r.err, "ortlan-compare: --only nothing* selects no entry to approve\n"
                     "ortlan-compare: approved 1 entry: 1 updated, 0 added, 0 removed; 3 entries not selected by --only\n");
    // An entry approved before is not a file changed since the run.
    r = approve({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "added new/n.png\nupdated sub/b.png\n");
    // The same four entries add up again: two approved now, gone.png kept, a.png approved before.
    EXPECT_EQ(r.err, "ortlan-compare: approved 2 entries: 1 updated, 1 added, 0 removed; 1 missing entry kept "
                     "(--approve-missing removes it); 1 already approved\n");
}

// Each shard of a run approves its own share, from its report folder or
// from its lines (which begin with the shard's record); after both, the
// whole run matches.
TEST_F(ApproveCliTest, EachShardApprovesItsShare)
{
    differingPair("a.png");
    differingPair("sub/b.png", true, 1);
    inActual("new/n.png", Picture(true, 2));
    ProcessOptions toFile;
    toFile.stdoutPath = path("shard-2.jsonl");
    // The three entries are dealt out in turn by path order: shard 1/2 gets a.png and sub/b.png,
    // shard 2/2 gets new/n.png.
    ASSERT_EQ(RunCompare(batchArgs({"--shard", "1/2", "--report", path("shard-1")})).status, 1);
    ASSERT_EQ(RunCompare(batchArgs({"--shard", "2/2"}), toFile).status, 1);
    ASSERT_NE(ReadText(path("shard-2.jsonl")).find("{\"record\":\"shard\""), std::string::npos);
    std::string approved;
    for (const std::string& results : {path("shard-1"), path("shard-2.jsonl")}) {
        // The second approval meets an expected folder the first has already changed, and must not
        // refuse because of it.
        const ProcessResult r = approve({}, results);
        EXPECT_EQ(r.status, 0) << r.err;
        approved += r.out;
    }
    std::vector<std::string> lines = Lines(approved);
    // Shard 1 prints both its lines before shard 2 prints new/n.png, so the joined output is
    // sorted as text, "added" before "updated".
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"added new/n.png", "updated a.png", "updated sub/b.png"}));
    EXPECT_EQ(nextRun(), (std::vector<std::string>{"a.png matched", "new/n.png matched", "sub/b.png matched"}));
}

// A report written into the actual tree is skipped by the run (its marker)
// and so never approved: none of its files reach the expected folder.
TEST_F(ApproveCliTest, AReportInsideTheActualTreeStaysOutOfTheExpectedOne)
{
    differingPair("a.png");
    const std::string report = actual + "/report";
    ASSERT_EQ(RunCompare(batchArgs({"--report", report})).status, 1);
    // The skip depends on this marker, so its presence is checked before the approval that relies
    // on it.
    ASSERT_TRUE(std::filesystem::exists(report + "/" + kReportMarker));
    const ProcessResult r = approve({}, report);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "updated a.png\n");
    std::vector<std::string> names;
    for (const auto& [relative, bytes] : Tree(expected))
        names.push_back(relative);
    EXPECT_EQ(names, std::vector<std::string>{"a.png"});
    EXPECT_EQ(nextRun(), std::vector<std::string>{"a.png matched"});
}

// A picture whose size changed differs whatever the area both share holds;
// approving takes the new size like any other change.
TEST_F(ApproveCliTest, ASizeChangeIsApprovedLikeAnyDiffer)
{
    inExpected("page.png", PngBytes(7, 5, RgbaGradient(7, 5)));
    // The height grows from 5 to 9 at the same width, so the shared area is 7 x 5 and four rows
    // exist only in the actual picture.
    inActual("page.png", PngBytes(7, 9, RgbaGradient(7, 9)));
    ProcessOptions toFile;
    toFile.stdoutPath = path("run.jsonl");
    ASSERT_EQ(RunCompare(batchArgs({"--report", path("report")}), toFile).status, 1);
    ASSERT_NE(ReadText(path("run.jsonl")).find("\"sizesDiffer\":true"), std::string::npos);
    for (const std::string& results : {path("run.jsonl"), path("report")}) {
        SCOPED_TRACE(results);
        // A dry run leaves the expected picture alone, so both forms of RESULTS can be tried on
        // one state before the real approval below.
        const ProcessResult r = approve({"--dry-run"}, results);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "would update page.png\n");
    }
    const ProcessResult r = approve({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "updated page.png\n");
    EXPECT_EQ(ReadText(expected + "/page.png"), ReadText(actual + "/page.png"));
    EXPECT_EQ(nextRun(), std::vector<std::string>{"page.png matched"});
}

TEST_F(ApproveCliTest, ADryRunSaysWhatItWouldDoAndChangesNothing)
{
    run();
    // Taken after run(), which itself fills the trees, so the comparison at the end covers the dry
    // run alone.
    const auto before = Tree(expected);
    const ProcessResult r = approve({"--dry-run", "--approve-missing"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "would update a.png\nwould remove gone.png\nwould add new/n.png\nwould update sub/b.png\n");
    EXPECT_EQ(r.err, "ortlan-compare: would approve 4 entries: 2 updated, 1 added, 1 removed; nothing was changed "
                     "(--dry-run)\n");
    EXPECT_EQ(Tree(expected), before);
}

TEST_F(ApproveCliTest, KeepsTheReplacedFilesPermissionsAndLeavesNoTemporaryFile)
{
    run();
    // Under the usual umask of 022 a new file gets 0644, so finding 0640 afterwards shows that the
    // old file's mode was carried over.
    ASSERT_EQ(::chmod((expected + "/a.png").c_str(), 0640), 0);
    ASSERT_EQ(approve({}).status, 0);
    struct stat info {};
    ASSERT_EQ(::stat((expected + "/a.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The umask can be read only by setting it, so it is 0 for a moment and the next line puts it
    // back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(::stat((expected + "/new/n.png").c_str(), &info), 0);
    // new/n.png replaces nothing and has no mode to keep, so it gets the default: 0666 & ~022 is
    // 0644.
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
    std::vector<std::string> names;
    for (const auto& [relative, bytes] : Tree(expected))
        names.push_back(relative);
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "gone.png", "new/n.png", "same.png", "sub/b.png"}));
}

// The folders of a run, for the refusals' changes to them.
struct World {
    // The setups below are plain function pointers and cannot capture the fixture, so this struct
    // hands them the folders.
    std::string expected;
    std::string actual;
    std::string outside; // a folder outside both
    std::string dir;     // the test's folder
};

// A picture other than any of the run's.
std::vector<uint8_t> Other()
{
    return PngBytes(7, 5, RgbaGradient(7, 5, true));
}

void Write(const std::string& file, const std::vector<uint8_t>& bytes)
{
    // Opening for output truncates an existing file. Missing parent folders are not created, so a
    // caller that needs one makes it first.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The run's lines with `edit` applied to each, written as new RESULTS.
std::string EditedResults(const World& w, const std::function<void(Json&)>& edit)
{
    std::string text;
    for (const std::string& line : Lines(ReadText(w.dir + "/run.jsonl"))) {
        // Each line is an object of its own, changed in place through the reference and written
        // back as one line, so count and order stay.
        Json value = Json::parse(line);
        edit(value);
        text += value.dump() + "\n";
    }
    Write(w.dir + "/edited.jsonl", std::vector<uint8_t>(text.begin(), text.end()));
    return w.dir + "/edited.jsonl";
}

// Results whose entry "new/n.png" is at `to` instead.
std::string MovedNewEntry(const World& w, const std::string& to)
{
    return EditedResults(w, [&](Json& line) {
        if (line["path"] != "new/n.png")
            return;
        line["path"] = to;
        // Both places that name the file move together, so the entry does not contradict itself.
        // "new/../../escaped.png" climbs from actual/new to actual and then to the test's folder.
        line["second"]["path"] = w.actual + "/" + to;
    });
}

// One way to spoil an approval between the run and the approval itself. `options` serve rows whose
// entry needs one, as gone.png needs --approve-missing.
struct Refusal {
    const char* name;
    // Changes the world after the run; returns the RESULTS to approve
    // (empty: the report folder).
    std::string (*setup)(const World&);
    const char* reason; // what it says, after the program's name; EXPECTED, ACTUAL, OUTSIDE, DIR stand for the folders
    std::vector<std::string> options = {};
    bool elsewhere = false; // EXPECTED_DIR a copy of the folder the run compared
    friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }
};

class ApproveRefusals : public ApproveCliTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ApproveRefusals, ChangeNothing)
{
    const Refusal& c = GetParam();
    run();
    const World world{expected, actual, path("outside"), dir.path()};
    std::filesystem::create_directories(world.outside);
    const std::string results = c.setup(world);
    // The snapshots come after the setup, so its changes belong to the state that the refused
    // approval must leave alone.
    const auto expectedBefore = Tree(expected), actualBefore = Tree(actual), outsideBefore = Tree(world.outside);
    const ProcessResult r = approve(c.options, results, c.elsewhere ? path("elsewhere") : expected);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    std::string reason = c.reason;
    // "EXPECTED/a.png" becomes the file's full path. The search restarts from the front after each
    // replacement, so a folder's path must not contain its own placeholder word, or the loop would
    // not end.
    for (const auto& [name, value] : {std::pair{std::string("EXPECTED"), expected}, {std::string("ACTUAL"), actual},
                                      {std::string("OUTSIDE"), world.outside}, {std::string("DIR"), dir.path()}})
        for (std::size_t at; (at = reason.find(name)) != std::string::npos;)
            reason.replace(at, name.size(), value);
    // The line end is part of the search, so nothing may follow the reason on its line, though
    // other lines may stand around it.
    EXPECT_NE(r.err.find("ortlan-compare: " + reason + "\n"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("ortlan-compare: nothing was changed\n")) << r.err;
    EXPECT_EQ(Tree(expected), expectedBefore);
    EXPECT_EQ(Tree(actual), actualBefore);
    // A file written through a planted folder link would land here, where the snapshot of the
    // expected tree does not show it.
    EXPECT_EQ(Tree(world.outside), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ApproveRefusals,
    ::testing::Values(
        Refusal{"ExpectedChanged", [](const World& w) { Write(w.expected + "/a.png", Other()); return std::string(); },
                "cannot approve a.png: EXPECTED/a.png changed since the run"},
        Refusal{"ActualChanged", [](const World& w) { Write(w.actual + "/sub/b.png", Other()); return std::string(); },
                "cannot approve sub/b.png: ACTUAL/sub/b.png changed since the run"},
        Refusal{"NewFileAppearedInExpected",
                [](const World& w) {
                    // The run had new/n.png in the actual tree only, so the expected one has no
                    // such folder yet.
                    std::filesystem::create_directories(w.expected + "/new");
                    Write(w.expected + "/new/n.png", Other());
                    return std::string();
                },
                "cannot approve new/n.png: EXPECTED/new/n.png appeared since the run"},
        Refusal{"MissingFileAppearedInActual", [](const World& w) { Write(w.actual + "/gone.png", Other()); return std::string(); },
                "cannot approve gone.png: ACTUAL/gone.png appeared since the run", {"--approve-missing"}},
        Refusal{"OtherFolders",
                [](const World& w) {
                    // The copy holds the same bytes, so the files alone would pass; the refusal
                    // rests on the folder differing from the one in the results.
                    std::filesystem::copy(w.expected, w.dir + "/elsewhere", std::filesystem::copy_options::recursive);
                    return std::string();
                },
                "cannot approve: the results are of the expected folder EXPECTED, not DIR/elsewhere", {}, true},
        Refusal{"PathGoesUp", [](const World& w) { return MovedNewEntry(w, "new/../../escaped.png"); },
                "cannot approve new/../../escaped.png: the path goes up with '..'"},
        Refusal{"AbsolutePath", [](const World& w) { return MovedNewEntry(w, w.outside + "/n.png"); },
                "cannot approve OUTSIDE/n.png: it is an absolute path"},
        Refusal{"SymbolicLinkOnTheWay",
                [](const World& w) {
                    std::filesystem::create_directory_symlink(w.outside, w.expected + "/new");
                    return std::string();
                },
                "cannot approve new/n.png: the symbolic link EXPECTED/new leads out of EXPECTED"},
        Refusal{"SymbolicLinkAtTheEnd",
                [](const World& w) {
                    // The picture is moved out and linked back, so a.png still reads as the run
                    // saw it and the link is the one thing left to refuse.
                    std::filesystem::rename(w.expected + "/a.png", w.outside + "/a.png");
                    std::filesystem::create_symlink(w.outside + "/a.png", w.expected + "/a.png");
                    return std::string();
                },
                "cannot approve a.png: the symbolic link EXPECTED/a.png leads out of EXPECTED"},
        Refusal{"NoRecordOfTheFiles",
                [](const World& w) { return EditedResults(w, [](Json& line) { line.erase("files"); }); },
                "cannot approve a.png: the results hold no size and digest of EXPECTED/a.png to check it against (run "
                "--batch again)"},
        Refusal{"NotResults", [](const World& w) { return w.outside; }, "cannot read OUTSIDE/results.jsonl"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

} // namespace
