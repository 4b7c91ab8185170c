// ortlan-compare --merge takes shards 1..N of one run, each exactly once,
// compared with the same options over the same list of entries, or refuses
// (exit 2, nothing written) naming what is missing, given twice or of
// another run; the same from the shards' report folders and from their bare
// JSON Lines.

#include <filesystem>
#include <regex>

#include "BatchFixture.h"

namespace {

// The runs every case draws its shards from, made once: a suite of five
// entries in three shards, and shards of other runs (other options, other
// shard counts, other trees). A fixture only for its folders and helpers.
class Runs final : public BatchFixture {
public:
    using BatchFixture::path;

    Runs()
    {
        for (int i = 0; i < 4; ++i)
            i % 2 == 0 ? differingPair(std::string("m") + std::to_string(i) + ".png", true, static_cast<unsigned>(i))
                       : samePair(std::string("m") + std::to_string(i) + ".png", true, static_cast<unsigned>(i));
        inActual("new.png", Picture());
        inExpected("notes.txt", {'x'});
        whole = RunCompare(batchArgs()).out;
        for (int k = 1; k <= 3; ++k)
            shard("k" + std::to_string(k), {"--shard", std::to_string(k) + "/3"});
        shard("tolerant", {"--shard", "2/3", "--method", "tolerant"});
        shard("four", {"--shard", "2/4"});
        inActual("sub/more.png", Picture());
        shard("more", {"--shard", "2/3"});
        std::filesystem::rename(actual + "/sub/more.png", actual + "/sub/other.png");
        shard("other", {"--shard", "2/3"});
        // Shard 1 with its last entry cut, and with a path changed.
        const std::string lines = ReadText(linesOf("k1"));
        write("cut", lines.substr(0, lines.rfind('\n', lines.size() - 2) + 1));
        write("changed", std::regex_replace(lines, std::regex("m3\\.png"), "m3x.png"));
    }

    std::string linesOf(const std::string& name) const { return path(name + ".jsonl"); }
    std::string folderOf(const std::string& name) const { return path(name); }

    std::string whole;

private:
    void TestBody() override {}

    void shard(const std::string& name, std::vector<std::string> options)
    {
        options.insert(options.end(), {"--report", folderOf(name)});
        ProcessOptions toFile;
        toFile.stdoutPath = linesOf(name);
        const ProcessResult r = RunCompare(batchArgs(options), toFile);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
    }

    // A bare file of lines, and a report folder holding the same.
    void write(const std::string& name, const std::string& text) const
    {
        dir.write(name + ".jsonl", BytesOf(text));
        std::filesystem::copy(folderOf("k1"), folderOf(name), std::filesystem::copy_options::recursive);
        dir.write(name + "/results.jsonl", BytesOf(text));
    }
};

const Runs& TheRuns()
{
    static const Runs runs;
    return runs;
}

struct MergeCase {
    const char* name;
    std::vector<std::string> shards; // names of the runs above
    std::vector<std::string> problems; // after "cannot merge: "; X, Y stand for the first and second shard named
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class Merge : public ::testing::TestWithParam<std::tuple<MergeCase, bool>> {};

TEST_P(Merge, TakesOneWholeRunOrSaysWhatIsWrong)
{
    const Runs& runs = TheRuns();
    const auto& [c, folders] = GetParam();
    std::vector<std::string> names;
    for (const std::string& shard : c.shards)
        names.push_back(folders ? runs.folderOf(shard) : runs.linesOf(shard));
    std::vector<std::string> args = {"--merge", "--junit", runs.path("junit.xml")};
    args.insert(args.end(), names.begin(), names.end());
    std::filesystem::remove(runs.path("junit.xml"));
    const ProcessResult r = RunCompare(args);
    if (c.problems.empty()) {
        EXPECT_EQ(r.status, 1) << r.err;
        // Without a report of its own, a merge of report folders has no
        // pictures to point to either.
        EXPECT_EQ(r.out, runs.whole);
        EXPECT_EQ(r.err, "ortlan-compare: 5 entries: 2 matched, 2 differ, 0 missing, 1 new, 0 errors; 1 other file "
                         "skipped; merged from 3 shards\n");
        EXPECT_TRUE(std::filesystem::exists(runs.path("junit.xml")));
        return;
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(runs.path("junit.xml")));
    std::string said;
    for (std::string problem : c.problems) {
        for (std::size_t i = 0; i < std::min<std::size_t>(names.size(), 2); ++i)
            for (std::size_t at; (at = problem.find(i == 0 ? "{X}" : "{Y}")) != std::string::npos;)
                problem.replace(at, 3, names[i]);
        said += "ortlan-compare: cannot merge: " + problem + "\n";
    }
    EXPECT_EQ(r.err, said);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Merge,
    ::testing::Combine(
        ::testing::Values(
            MergeCase{"Whole", {"k3", "k1", "k2"}, {}},
            MergeCase{"Missing", {"k1", "k3"}, {"shard 2 of 3 is missing"}},
            MergeCase{"AllButOneMissing", {"k2"}, {"shard 1 of 3 is missing", "shard 3 of 3 is missing"}},
            MergeCase{"Duplicated", {"k2", "k2", "k1", "k3"}, {"shard 2/3 is given twice: {X} and {Y}"}},
            MergeCase{"ExtraOfAnotherCount",
                      {"k1", "four", "k2", "k3"},
                      {"{X} (shard 1/3) and {Y} (shard 2/4) are shards of different runs: 3 and 4 shards"}},
            MergeCase{"MixedOptions",
                      {"k1", "tolerant", "k3"},
                      {"{X} (shard 1/3) and {Y} (shard 2/3) compared with different options: luminanceThreshold, "
                       "method"}},
            MergeCase{"AnotherTree",
                      {"k1", "more", "k3"},
                      {"{X} (shard 1/3) and {Y} (shard 2/3) compared different lists of entries: 5 and 6 entries"}},
            MergeCase{"AnotherTreeOfAsManyEntries",
                      {"more", "other"},
                      {"{X} (shard 2/3) and {Y} (shard 2/3) compared different lists of entries: 6 entries each, not "
                       "of the same paths"}},
            MergeCase{"CutShort", {"cut", "k2", "k3"}, {"{X} (shard 1/3) holds 1 entries, not the 2 of its share of 5"}},
            MergeCase{"Changed",
                      {"changed", "k2", "k3"},
                      {"the shards' entries are not the list their records describe: a shard was changed after its "
                       "run"}}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Folders" : "Lines");
    });

} // namespace
