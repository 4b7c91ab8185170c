// ortlan-compare --batch and --merge run as real processes: how the two trees
// pair up, the statuses and the exit status, the JSON Lines in path order
// whatever the parallelism, shards that add up to the whole run, the merge
// of shards, the JUnit file against its structure, and the trees that must
// end as error entries rather than hangs.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "BatchFixture.h"

namespace {

using BatchCliTest = BatchFixture;

TEST_F(BatchCliTest, PairsFilesByRelativePathAndSaysWhatBecameOfEach)
{
    samePair("a.png");
    differingPair("b.png");
    samePair("sub/c.bmp", false);
    // "d.PNG" here and "only-actual.Bmp" below show that the case of the extension does not
    // matter.
    samePair("sub/deep/d.PNG", true, 3);
    inExpected("only-expected.png", Picture());
    inActual("only-actual.Bmp", Picture(false));
    inExpected("notes.txt", {'x'});
    inActual("sub/readme.md", {'y'});
    // Only the last extension counts, so this is no picture; with notes.txt and readme.md it makes
    // the three skipped files.
    inExpected("a.png.orig", {'z'});

    const ProcessResult r = RunCompare(batchArgs());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(PathsAndStatuses(r.out),
              (std::vector<std::string>{"a.png matched", "b.png differ", "only-actual.Bmp new",
                                        "only-expected.png missing", "sub/c.bmp matched", "sub/deep/d.PNG matched"}));
    // The end of the message is copied from r.err itself and so is not checked. The search for a
    // space starts four characters before the end, which passes over a space standing third from
    // the end.
    EXPECT_EQ(r.err, "ortlan-compare: 6 entries: 3 matched, 1 differ, 1 missing, 1 new, 0 errors; "
                     "3 other files skipped; " +
                         r.err.substr(r.err.rfind(' ', r.err.size() - 4) + 1));

    // A compared pair's line holds what --json prints for the same two files,
    // after its own path and status.
    const std::vector<std::string> lines = Lines(r.out);
    for (const JsonValue& line : ParseLines(r.out)) {
        SCOPED_TRACE(line["path"].text);
        const std::string status = line["status"].text;
        // An entry with one file has only that side's object: "first" for the expected file,
        // "second" for the actual one.
        if (status == "missing") {
            EXPECT_EQ(line["first"]["path"].text, expected + "/only-expected.png");
            EXPECT_FALSE(line.has("second"));
        } else if (status == "new") {
            EXPECT_EQ(line["second"]["path"].text, actual + "/only-actual.Bmp");
            EXPECT_FALSE(line.has("first"));
        } else {
            const std::string relative = line["path"].text;
            const ProcessResult single = RunCompare({"--json", expected + "/" + relative, actual + "/" + relative});
            ASSERT_FALSE(single.out.empty());
            // The single run's object without its "{" and its line end.
            const std::string fields = std::string(",").append(single.out, 1, single.out.size() - 2);
            // Finding the text at position 1, right after the opening brace, requires "path" to be
            // the first field of the line.
            const auto text = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.find("\"path\":\"" + relative + "\"") == 1;
            });
            ASSERT_NE(text, lines.end());
            // An ends-with test. The size check comes first because the unsigned subtraction would
            // wrap for a shorter line and compare() would throw.
            EXPECT_TRUE(text->size() > fields.size() && text->compare(text->size() - fields.size(), fields.size(), fields) == 0)
                << *text << "\n" << single.out;
        }
    }
}

// `name` is more than a label: the test chooses the files for x.png by it, so a new row with
// another name needs its own branch there.
struct StatusCase {
    const char* name;
    std::vector<std::string> options;
    int status;
    const char* statuses; // of the one entry
};

class BatchExitStatus : public BatchFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(BatchExitStatus, SaysTheWorstEntry)
{
    // A matching pair is always present, so the status has to come from the worse entry and not
    // from the only one.
    samePair("same.png");
    const std::string which = GetParam().name;
    if (which == "Differs" || which == "WithinLimit" || which == "OverLimit" || which == "Tolerated")
        differingPair("x.png");
    else if (which == "Missing")
        inExpected("x.png", Picture());
    else if (which == "New")
        inActual("x.png", Picture());
    else if (which == "Unreadable") {
        inExpected("x.png", Picture());
        // A PNG of 16 bits per channel stands for a picture that cannot be read; only the actual
        // side has it.
        inActual("x.png", PngBytes(7, 5, RgbaGradient(7, 5), PngBuild().withBitDepth(16)));
    }
    const ProcessResult r = RunCompare(batchArgs(GetParam().options));
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    const std::vector<std::string> lines = PathsAndStatuses(r.out);
    ASSERT_FALSE(lines.empty());
    // "same.png" sorts before "x.png", so the last line is the entry under test.
    EXPECT_EQ(lines.back(), std::string("x.png ") + GetParam().statuses);
}

// The differing pair has one unmatched pixel, so a limit of 1 lets it pass and 0 does not. An
// error gives 2, other unmatched entries 1, and a full match 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchExitStatus,
    ::testing::Values(StatusCase{"Differs", {}, 1, "differ"},
                      StatusCase{"WithinLimit", {"--max-unmatched", "1"}, 0, "matched"},
                      StatusCase{"OverLimit", {"--max-unmatched", "0"}, 1, "differ"},
                      StatusCase{"Tolerated", {"--method", "tolerant", "--luminance", "64"}, 0, "matched"},
                      StatusCase{"Missing", {}, 1, "missing"}, StatusCase{"New", {}, 1, "new"},
                      StatusCase{"Unreadable", {}, 2, "error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchCliTest, AllMatchedExitsZeroAndAnErrorEntryCarriesItsMessage)
{
    samePair("one.png");
    samePair("two.bmp", false);
    ProcessResult r = RunCompare(batchArgs());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PathsAndStatuses(r.out), (std::vector<std::string>{"one.png matched", "two.bmp matched"}));

    inExpected("cut.png", Picture());
    const std::vector<uint8_t> whole = Picture();
    // The first 40 bytes alone are a file that starts like a picture and ends too early, so the
    // decoder fails partway.
    inActual("cut.png", std::vector<uint8_t>(whole.begin(), whole.begin() + 40));
    r = RunCompare(batchArgs());
    EXPECT_EQ(r.status, 2);
    const std::vector<JsonValue> lines = ParseLines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["status"].text, "error");
    // Only the beginning is compared: the actual file's path and the decoder's name, not the
    // decoder's own words.
    EXPECT_EQ(lines[0]["message"].text.rfind(actual + "/cut.png: PNG decoder: ", 0), 0u) << lines[0]["message"].text;
}

// Pictures are made only for the pairs that end up differing: none for two
// files with the same bytes, none left behind for files with other bytes but
// the same pixels, or for a pair within the pass limits.
TEST_F(BatchCliTest, TheReportHasPicturesOfTheDifferingPairsOnly)
{
    samePair("same.png");
    inExpected("alike.png", Picture());
    inActual("alike.png", Picture(false)); // a BMP of the same pixels
    differingPair("x.png");
    const auto pairFolders = [&](const std::string& report) {
        std::vector<std::string> names;
        // The iterator throws if "pairs" does not exist, so a report without differing pairs must
        // still have the folder, empty.
        for (const auto& e : std::filesystem::directory_iterator(report + "/pairs"))
            names.push_back(e.path().filename().string());
        return names;
    };

    ProcessResult r = RunCompare(batchArgs({"--report", path("report")}));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(PathsAndStatuses(r.out), (std::vector<std::string>{"alike.png matched", "same.png matched", "x.png differ"}));
    const std::vector<JsonValue> lines = ParseLines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].has("pictures"));
    EXPECT_FALSE(lines[1].has("pictures"));
    const std::string pictures = lines[2]["pictures"].text;
    // "pictures" is a path relative to the report, and its last part must be the one folder under
    // "pairs".
    EXPECT_EQ(pairFolders(path("report")), std::vector<std::string>{pictures.substr(pictures.rfind('/') + 1)});
    for (const char* file : {"first.png", "second.png", "map.png", "masked.svg", "masked-overlay.png",
                             "first-small.png", "second-small.png", "map-small.png", "masked-small.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(path("report/" + pictures + "/" + file))) << file;

    // The second run writes to the same report folder with a limit that lets x.png pass, so the
    // first run's pictures must be gone too.
    r = RunCompare(batchArgs({"--max-unmatched", "1", "--report", path("report")}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(pairFolders(path("report")).empty());
}

TEST_F(BatchCliTest, LinesComeInPathOrderWhateverTheJobs)
{
    // Pictures of very different sizes, so that the jobs end out of order.
    for (int i = 0; i < 24; ++i) {
        const int side = i % 3 == 0 ? 300 : 3;
        const std::vector<Rgba> p = RgbaGradient(side, side, true);
        std::vector<Rgba> q = p;
        // Flipping the lowest bit of green makes the smallest possible change. The pixel varies
        // with i: for side 3 there are 9 pixels, so i = 10 would change pixel 1.
        q[static_cast<std::size_t>(i) % q.size()].g ^= 1;
        // 37 and 24 share no factor, so i * 37 % 24 takes each number from 0 to 23 once, out of
        // order: 0, 13, 2, 15. Odd i name a file, even i a folder holding x.png.
        const std::string name = std::string("p") + std::to_string(i * 37 % 24) + (i % 2 ? ".png" : "/x.png");
        inExpected(name, PngBytes(side, side, p));
        inActual(name, PngBytes(side, side, i % 4 == 0 ? q : p));
    }
    // One job at a time gives the reference output that the parallel runs must repeat byte for
    // byte.
    const ProcessResult one = RunCompare(batchArgs({"-j", "1"}));
    ASSERT_EQ(one.status, 1) << one.err;
    std::vector<std::string> paths;
    for (const JsonValue& line : ParseLines(one.out))
        paths.push_back(line["path"].text);
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    EXPECT_EQ(paths.size(), 24u);
    // The two spellings of the option are covered along with the two counts.
    for (const char* jobs : {"-j4", "--jobs=16"}) {
        const ProcessResult many = RunCompare(batchArgs({jobs}));
        EXPECT_EQ(many.status, 1) << many.err;
        EXPECT_EQ(many.out, one.out) << jobs;
    }
}

TEST_F(BatchCliTest, TheShardsTogetherAreTheWholeRun)
{
    for (int i = 0; i < 11; ++i)
        i % 3 == 0 ? differingPair(std::string("s") + std::to_string(i) + ".png", true, static_cast<unsigned>(i))
                   : samePair(std::string("s") + std::to_string(i) + ".png", true, static_cast<unsigned>(i));
    // The eleven pairs and this one make 12 entries, the number every shard's record states.
    inExpected("zz-missing.png", Picture());
    const ProcessResult whole = RunCompare(batchArgs());
    ASSERT_EQ(whole.status, 1) << whole.err;
    const std::vector<std::string> all = Lines(whole.out);
    // 5 does not divide 12, which gives shares of unequal size, and 13 leaves the last shard with
    // no entry at all.
    for (const int n : {1, 2, 3, 5, 13}) {
        SCOPED_TRACE(std::to_string(n) + " shards");
        std::vector<std::string> together;
        for (int k = 1; k <= n; ++k) {
            const ProcessResult shard = RunCompare(batchArgs({"--shard", std::to_string(k) + std::string("/") + std::to_string(n)}));
            // A shard that happens to hold matched entries only exits with 0, though the whole run
            // exits with 1.
            EXPECT_TRUE(shard.status == 0 || shard.status == 1) << shard.err;
            std::vector<std::string> lines = Lines(shard.out);
            // The shard's record first (for --merge), then its entries.
            ASSERT_FALSE(lines.empty());
            // "entries" counts the whole run, not the shard's share, so it is 12 in each record.
            EXPECT_EQ(lines[0].rfind("{\"record\":\"shard\",\"shard\":" + std::to_string(k) + ",\"shards\":" +
                                         std::to_string(n) + ",\"entries\":12,",
                                     0),
                      0u)
                << lines[0];
            lines.erase(lines.begin());
            // Shard k takes the entries whose index is k - 1 modulo n.
            ASSERT_LE(lines.size(), (all.size() + static_cast<std::size_t>(n - k)) / static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < lines.size(); ++i)
                EXPECT_EQ(lines[i], all[static_cast<std::size_t>(k - 1) + i * static_cast<std::size_t>(n)]);
            together.insert(together.end(), lines.begin(), lines.end());
        }
        // The shards' lines are joined shard by shard, so both lists are sorted before they are
        // compared. This also finds an entry that no shard took, which the upper bound above would
        // let pass.
        std::sort(together.begin(), together.end());
        std::vector<std::string> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(together, sorted);
    }
}

// A JUnit file with the run's times taken out, to compare two runs'.
std::string WithoutTimes(std::string xml)
{
    // The searched text is 7 characters long, so at + 7 is where the value starts. Everything from
    // the space to the closing quote goes: <a time="0.1" b="2"> becomes <a b="2">.
    for (std::size_t at; (at = xml.find(" time=\"")) != std::string::npos;)
        xml.erase(at, xml.find('"', at + 7) - at + 1);
    return xml;
}

void ExpectValidJUnit(const std::string& file)
{
#ifdef ORTLAN_XMLLINT
    // The path stands in single quotes for the shell, so it must not contain one. The tool's
    // output is dropped and its exit status alone decides.
    const std::string command = std::string(ORTLAN_XMLLINT) + " --noout --schema " + ORTLAN_JUNIT_SCHEMA + " '" +
                                file + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "xmllint finds " << file << " invalid";
#else
    // GTEST_SKIP returns from this helper only: the test is marked as skipped, yet its remaining
    // checks still run.
    GTEST_SKIP() << "xmllint (Debian's libxml2-utils) is not installed";
#endif
}

TEST_F(BatchCliTest, MergedShardsGiveTheWholeRunsLinesJUnitAndReport)
{
    // m0, m2, m4 and m6 differ and m1, m3 and m5 match; with new.png that makes the 8 entries of
    // the summary below.
    for (int i = 0; i < 7; ++i)
        i % 2 == 0 ? differingPair(std::string("m") + std::to_string(i) + ".png", true, static_cast<unsigned>(i))
                   : samePair(std::string("m") + std::to_string(i) + ".bmp", false, static_cast<unsigned>(i));
    inActual("new.png", Picture());
    const ProcessResult whole =
        RunCompare(batchArgs({"--junit", path("whole.xml"), "--report", path("whole-report")}));
    ASSERT_EQ(whole.status, 1) << whole.err;
    ExpectValidJUnit(path("whole.xml"));

    std::vector<std::string> reports, lineFiles;
    for (int k = 1; k <= 3; ++k) {
        const std::string report = path(std::string("shard-") + std::to_string(k));
        ProcessOptions options;
        options.stdoutPath = path(std::string("shard-") + std::to_string(k) + ".jsonl");
        // Each shard writes a report and its lines in one run, so the two merges below start from
        // the same results.
        const ProcessResult shard =
            RunCompare(batchArgs({"--shard", std::to_string(k) + "/3", "--report", report}), options);
        ASSERT_TRUE(shard.status == 0 || shard.status == 1) << shard.err;
        reports.push_back(report);
        lineFiles.push_back(options.stdoutPath);
    }
    // From the report folders: the pictures come along.
    std::vector<std::string> args = {"--merge", "--junit", path("merged.xml"), "--report", path("merged-report")};
    args.insert(args.end(), reports.begin(), reports.end());
    const ProcessResult merged = RunCompare(args);
    EXPECT_EQ(merged.status, 1) << merged.err;
    // Byte for byte the output of the undivided run: the entries are back in path order and the
    // shards' records are gone.
    EXPECT_EQ(merged.out, whole.out);
    EXPECT_EQ(merged.err, "ortlan-compare: 8 entries: 3 matched, 4 differ, 0 missing, 1 new, 0 errors; "
                          "0 other files skipped; merged from 3 shards\n");
    ExpectValidJUnit(path("merged.xml"));
    // Times differ between any two runs, so they are removed from both files first.
    EXPECT_EQ(WithoutTimes(ReadText(path("merged.xml"))), WithoutTimes(ReadText(path("whole.xml"))));
    EXPECT_EQ(ReadText(path("merged-report/results.jsonl")), whole.out);
    for (const JsonValue& line : ParseLines(whole.out)) {
        if (line["status"].text != "differ")
            continue;
        SCOPED_TRACE(line["path"].text);
        const std::string pictures = line["pictures"].text;
        ASSERT_FALSE(pictures.empty());
        for (const char* file : {"first.png", "second.png", "map.png", "masked.svg", "masked-overlay.png",
                                 "first-small.png", "second-small.png", "map-small.png", "masked-small.png"})
            EXPECT_EQ(ReadText(path("merged-report/" + pictures + "/" + file)),
                      ReadText(path("whole-report/" + pictures + "/" + file)))
                << file;
    }
    // From bare JSON Lines: the same lines without the pictures they do not
    // bring, the same JUnit.
    args = {"--merge", "--junit", path("merged-lines.xml")};
    // Reverse iterators give the shards in the order 3, 2, 1, so the result must not depend on the
    // order of the arguments.
    args.insert(args.end(), lineFiles.rbegin(), lineFiles.rend());
    const ProcessResult fromLines = RunCompare(args);
    EXPECT_EQ(fromLines.status, 1) << fromLines.err;
    // Lines alone bring no picture files, so the expected text is the whole run's output with each
    // "pictures" field cut out.
    EXPECT_EQ(fromLines.out, std::regex_replace(whole.out, std::regex(",\"pictures\":\"pairs/[0-9a-f]+\""), ""));
    EXPECT_EQ(WithoutTimes(ReadText(path("merged-lines.xml"))), WithoutTimes(ReadText(path("whole.xml"))));
}

TEST_F(BatchCliTest, AMergeOfBadLinesIsRefusedWithTheirPlaces)
{
    // Two entries, so each of the two shards holds exactly one.
    samePair("a.png");
    samePair("b.png");
    ProcessOptions one, two;
    one.stdoutPath = path("one.jsonl");
    two.stdoutPath = path("two.jsonl");
    ASSERT_EQ(RunCompare(batchArgs({"--shard", "1/2"}), one).status, 0);
    ASSERT_EQ(RunCompare(batchArgs({"--shard", "2/2"}), two).status, 0);
    const std::string record = Lines(ReadText(two.stdoutPath)).at(0) + "\n";
    const std::string bad = dir.write("bad.jsonl", BytesOf(ReadText(two.stdoutPath) + "{\"p\n[]\n"));
    // A hundred thousand open brackets would exhaust the stack of a parser that recurses without a
    // limit; the line must be refused like any other bad one.
    const std::string deep = dir.write("deep.jsonl", BytesOf(record + std::string(100000, '[')));
    for (const auto& [second, problems] :
         {std::pair{bad, std::vector<std::string>{bad + ":3: not a line of results", bad + ":4: not a line of results"}},
          {deep, {deep + ":2: not a line of results", deep + " (shard 2/2) holds 0 entries, not the 1 of its share of 2"}},
          {one.stdoutPath, {"shard 1/2 is given twice: " + one.stdoutPath + " and " + one.stdoutPath,
                            "shard 2 of 2 is missing"}},
          {path("no-such.jsonl"), {"cannot read " + path("no-such.jsonl"), "shard 2 of 2 is missing"}}}) {
        SCOPED_TRACE(second);
        const ProcessResult r = RunCompare({"--merge", "--junit", path("junit.xml"), one.stdoutPath, second});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // One merge reports every problem it finds, so a shard given twice also brings the message
        // that shard 2 is missing.
        for (const std::string& problem : problems)
            EXPECT_NE(r.err.find("ortlan-compare: cannot merge: " + problem), std::string::npos) << r.err;
        // A refused merge must not leave a JUnit file, which could be taken for a result.
        EXPECT_FALSE(std::filesystem::exists(path("junit.xml")));
    }
    // The same good files merge even when shard 2 comes first, and the entries still come in path
    // order.
    const ProcessResult r = RunCompare({"--merge", two.stdoutPath, one.stdoutPath});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PathsAndStatuses(r.out), (std::vector<std::string>{"a.png matched", "b.png matched"}));
}

TEST_F(BatchCliTest, LoopsAndOddFilesEndAsErrorEntriesNotHangs)
{
    samePair("good.png");
    // A folder link back to the tree's own root, and one to its own folder.
    ASSERT_EQ(::symlink(expected.c_str(), (expected + "/back-to-root").c_str()), 0);
    // The target ".." is resolved from actual/loop, so following "up" leads into a folder the walk
    // is already inside.
    std::filesystem::create_directories(actual + "/loop");
    ASSERT_EQ(::symlink("..", (actual + "/loop/up").c_str()), 0);
    // A chain of links that never ends, and a link to nothing.
    ASSERT_EQ(::symlink("self.png", (expected + "/self.png").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.png", (actual + "/dangling.png").c_str()), 0);
    // A FIFO named like a picture on both sides: refused, never waited on.
    ASSERT_EQ(::mkfifo((expected + "/pipe.png").c_str(), 0600), 0);
    // Opening a FIFO for reading waits for a writer, and none ever comes, so a plain open would
    // hang the run.
    ASSERT_EQ(::mkfifo((actual + "/pipe.png").c_str(), 0600), 0);

    const ProcessResult r = RunCompare(batchArgs());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(PathsAndStatuses(r.out),
              (std::vector<std::string>{"back-to-root error", "dangling.png error", "good.png matched",
                                        "loop/up error", "pipe.png error", "self.png error"}));
    const std::vector<JsonValue> lines = ParseLines(r.out);
    EXPECT_NE(lines[0]["message"].text.find("leads back into a folder"), std::string::npos);
    EXPECT_NE(lines[1]["message"].text.find("No such file or directory"), std::string::npos);
    EXPECT_NE(lines[3]["message"].text.find("leads back into a folder"), std::string::npos);
    EXPECT_NE(lines[4]["message"].text.find("is not a regular file"), std::string::npos);
    EXPECT_NE(lines[5]["message"].text.find("Too many levels of symbolic links"), std::string::npos);
}

TEST_F(BatchCliTest, AnUnreadableFolderIsAnErrorForEveryFileUnderIt)
{
    samePair("open/a.png");
    samePair("locked/b.png");
    samePair("locked/deeper/c.png");
    // Readable by the unprivileged run, but for the locked folder.
    for (const std::string& folder : {dir.path(), expected, actual, expected + "/open", actual + "/open",
                                      expected + "/locked", actual + "/locked/deeper"})
        ::chmod(folder.c_str(), 0755);
    ::chmod((actual + "/locked").c_str(), 0);
    ProcessOptions options;
    // Root passes over permission bits, so the locked folder would be readable if the process ran
    // with root's rights.
    options.unprivileged = true;
    const ProcessResult r = RunCompare(batchArgs(), options);
    ::chmod((actual + "/locked").c_str(), 0755);
    EXPECT_EQ(r.status, 2) << r.err;
    const std::vector<JsonValue> lines = ParseLines(r.out);
    // The files under the locked folder are known from the expected side. They must be errors,
    // since "missing" would claim something about a folder that was not read. The folder has its
    // own entry as well.
    EXPECT_EQ(PathsAndStatuses(r.out), (std::vector<std::string>{"locked error", "locked/b.png error",
                                                                 "locked/deeper/c.png error", "open/a.png matched"}));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1]["message"].text,
              "cannot read the folder " + actual + "/locked: Permission denied");
}

TEST_F(BatchCliTest, FoldersThatCannotBeReadAreTroubleAtOnce)
{
    const std::string file = dir.write("file.png", Picture());
    // One case has a folder that does not exist, the other a regular file where a folder is
    // needed.
    for (const auto& [first, second] : {std::pair{path("no-such"), actual}, {expected, file}}) {
        const ProcessResult r = RunCompare({"--batch", first, second});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("cannot read the folder "), std::string::npos) << r.err;
    }
}

TEST_F(BatchCliTest, TheReportNeverReplacesAFolderThatIsNotAReport)
{
    differingPair("d.png");
    const std::string mine = path("my-folder");
    std::filesystem::create_directories(mine);
    dir.write("my-folder/keep.txt", {'k'});
    ProcessResult r = RunCompare(batchArgs({"--report", mine}));
    EXPECT_EQ(r.status, 2);
    // The refusal comes before any entry is printed, though the trees themselves could be
    // compared.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("holds something other than an earlier report"), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(mine + "/keep.txt"), "k");
    // The full list also shows that no temporary folder was left beside the refused one.
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"actual", "expected", "my-folder"}));

    // An earlier report is replaced whole; nothing temporary stays behind.
    const std::string report = path("report");
    // The first pass creates the report and the second has to replace one that is already there.
    for (int run = 0; run < 2; ++run) {
        r = RunCompare(batchArgs({"--report", report, "-s"}));
        EXPECT_EQ(r.status, 1) << r.err;
    }
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"actual", "expected", "my-folder", "report"}));
    EXPECT_NE(ReadText(report + "/index.html").find("ortlan-compare report"), std::string::npos);
}

TEST_F(BatchCliTest, IgnoreRegionsApplyToEveryPair)
{
    // Each changed picture differs at pixel `seed` of its 7 x 5.
    differingPair("a.png");
    differingPair("b.bmp", false);
    differingPair("c.png", true, 8); // at (1, 1)
    // The region is the single pixel at (0, 0), where the first two pairs differ. Pixel 8 of a
    // picture 7 wide is column 1 of row 1, outside the region, so c.png still differs.
    const ProcessResult r = RunCompare(batchArgs({"--ignore-region", "0,0,1,1"}));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(PathsAndStatuses(r.out), (std::vector<std::string>{"a.png matched", "b.bmp matched", "c.png differ"}));
    for (const JsonValue& line : ParseLines(r.out))
        EXPECT_EQ(line["ignored"].text, "1");

    // A rectangle that leaves a pair's area makes that pair an error.
    const ProcessResult outside = RunCompare(batchArgs({"--ignore-region", "6,4,2,1"}));
    EXPECT_EQ(outside.status, 2);
    for (const JsonValue& line : ParseLines(outside.out)) {
        EXPECT_EQ(line["status"].text, "error");
        EXPECT_EQ(line["message"].text,
                  "cannot compare: the ignore region 6,4,2,1 does not lie inside the compared area 7 x 5");
    }
}

// A mask no pair can use is one mistake of the command, found before the
// trees are walked: one line, no entries.
TEST_F(BatchCliTest, AnIgnoreMaskThatCannotBeReadIsOneErrorBeforeTheWalk)
{
    samePair("a.png");
    differingPair("sub/b.png");
    const std::string notBmp = dir.write("mask.png", Picture());
    // A row of 7 pixels takes 21 bytes, padded to 24. After 54 bytes of headers, four padded rows
    // and the last 21 bytes end at 54 + 96 + 21 = 171, so 70 bytes cut into the first row.
    const std::string cut = bmp("cut.bmp", 7, 5, GradientPixels(7, 5), BmpOptions().withCutAt(70));
    const struct {
        std::string mask;
        std::string message;
    } cases[] = {
        {path("no-such.bmp"), path("no-such.bmp") + ": No such file or directory"},
        {notBmp, notBmp + ": BMP File Header異常 3"},
        {cut, cut + ": is cut short: its pixel rows end at byte 171, the file has 70 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const ProcessResult r = RunCompare(batchArgs({"--ignore", c.mask, "--report", path("report")}));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The whole of standard error is compared, so a message repeated for each pair would fail
        // here.
        EXPECT_EQ(r.err, "ortlan-compare: " + c.message + "\n");
        // No report folder appears although --report was given: the mask is checked before
        // anything is written.
        EXPECT_EQ(folderContents(), (std::vector<std::string>{"actual", "cut.bmp", "expected", "mask.png"}));
    }
    // A mask that serves: every pair compared with it.
    const std::string mask = bmp("mask.bmp", 7, 5, std::vector<Bgr>(35, Bgr{0, 0, 0}));
    // 35 black pixels cover the full 7 x 5, so every pixel is ignored and the differing pair
    // counts as matched.
    const ProcessResult r = RunCompare(batchArgs({"--ignore", mask}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PathsAndStatuses(r.out), (std::vector<std::string>{"a.png matched", "sub/b.png matched"}));
}

// Standard output on a full device: the run goes on, and the trouble is
// said once.
TEST_F(BatchCliTest, StandardOutputThatCannotBeWrittenIsSaidOnce)
{
    for (int i = 0; i < 40; ++i)
        samePair(std::string("s") + std::to_string(i) + ".png", true, static_cast<unsigned>(i));
    ProcessOptions toFile;
    toFile.stdoutPath = path("shard.jsonl");
    // A single shard 1/1 gives a file with its record, which the --merge case below needs as
    // input.
    ASSERT_EQ(RunCompare(batchArgs({"--shard", "1/1"}), toFile).status, 0);
    ProcessOptions full;
    // On Linux each write to /dev/full fails as if the disk had no space left.
    full.stdoutPath = "/dev/full";
    // The three commands take different ways to standard output: a batch run, a merge and a plain
    // comparison of two files.
    for (const std::vector<std::string>& args : {batchArgs({"--junit", path("junit.xml")}),
                                                std::vector<std::string>{"--merge", path("shard.jsonl")},
                                                std::vector<std::string>{expected + "/s1.png", actual + "/s1.png"}}) {
        SCOPED_TRACE(args.front());
        const ProcessResult r = RunCompare(args, full);
        EXPECT_EQ(r.status, 2);
        const std::string said = "ortlan-compare: cannot write to standard output\n";
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        // The first and the last place of the message are the same, so it stands there exactly
        // once.
        EXPECT_EQ(r.err.find(said), r.err.rfind(said)) << r.err;
    }
    // The JUnit file still counts all 40 pairs, so the failing output did not stop the comparison.
    EXPECT_NE(ReadText(path("junit.xml")).find("tests=\"40\""), std::string::npos);
}

// A report written into a compared tree carries its marker file: the next
// run skips it whole rather than comparing its pictures as "new".
TEST_F(BatchCliTest, AReportInsideAComparedTreeIsSkipped)
{
    differingPair("a.png");
    samePair("sub/b.png");
    ProcessResult r = RunCompare(batchArgs({"--report", actual + "/report", "-s"}));
    ASSERT_EQ(r.status, 1) << r.err;
    std::filesystem::create_directories(expected + "/sub/deeper");
    r = RunCompare(batchArgs({"--report", expected + "/sub/deeper/report", "-s"}));
    ASSERT_EQ(r.status, 1) << r.err;
    ASSERT_TRUE(std::filesystem::is_regular_file(actual + "/report/index.html"));
    // The report must really hold pictures, or skipping it would prove nothing.
    ASSERT_FALSE(std::filesystem::is_empty(actual + "/report/pairs"));

    r = RunCompare(batchArgs({"--report", actual + "/report"}));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(PathsAndStatuses(r.out), (std::vector<std::string>{"a.png differ", "sub/b.png matched"}));
    // Each of the two reports counts as one skipped file, however many files it holds.
    EXPECT_NE(r.err.find("0 errors; 2 other files skipped;"), std::string::npos) << r.err;
    // A folder with the marker's name as a folder, or a file by another name,
    // is the user's.
    std::filesystem::create_directories(actual + "/not-a-report/.ortlan-report");
    // Here the marker's name belongs to a folder, so the folder around it is walked as usual and
    // c.png is found as new.
    inActual("not-a-report/c.png", Picture());
    r = RunCompare(batchArgs());
    EXPECT_EQ(PathsAndStatuses(r.out),
              (std::vector<std::string>{"a.png differ", "not-a-report/c.png new", "sub/b.png matched"}));
}

TEST_F(BatchCliTest, UsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // K in K/N runs from 1 to N, so both 3/2 and 0/2 are refused. The operands need not exist,
    // because the command line is rejected before a file is opened.
    const Case cases[] = {
        {{"--batch", "a"}, "--batch needs two folders"},
        {{"--batch", "a", "b", "c"}, "too many folders (c)"},
        {{"--batch", "--merge", "a", "b"}, "--batch and --merge cannot be used together"},
        {{"--batch", "a", "b", "--map", "m.png"}, "--map cannot be used with --batch"},
        {{"--batch", "a", "b", "--shard", "3/2"}, "option --shard needs K/N"},
        {{"--batch", "a", "b", "--shard", "0/2"}, "option --shard needs K/N"},
        {{"--batch", "a", "b", "-j", "0"}, "option -j needs a whole number from 1"},
        {{"a.png", "b.png", "--shard", "1/2"}, "--shard needs --batch"},
        {{"a.png", "b.png", "--junit", "j.xml"}, "--junit needs --batch or --merge"},
        {{"a.png", "b.png", "-j2"}, "-j needs --batch"},
        {{"--merge"}, "--merge needs the results of the shards"},
        {{"--merge", "s.jsonl", "--method", "tolerant"}, "--method cannot be used with --merge"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = RunCompare(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A mistake in the command line also prints the usage text besides its message.
        EXPECT_NE(r.err.find("Usage: ortlan-compare"), std::string::npos);
    }
}

} // namespace
