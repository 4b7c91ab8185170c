// The shards' JSON Lines read back for --merge: the record first, each
// entry's fields, lines that are not ours refused with their place, picture
// folders that could lead out of the report dropped, and a member taken out
// of a line without touching the rest of it.

#include <gtest/gtest.h>

#include "BmpBuilder.h"
#include "batch/ResultLines.h"

namespace {

// The iterator pair copies size() characters, so the written file holds the text's bytes and no
// terminating zero.
std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A line of `depth` containers, a number in the innermost.
std::string nested(int depth)
{
    // The object itself is the first container, so depth - 1 arrays go inside it: nested(64) opens
    // one brace and 63 brackets. The depth must be at least 1, since 0 would turn -1 into a huge
    // count.
    return "{\"path\":\"deep\",\"status\":\"new\",\"x\":" + std::string(static_cast<std::size_t>(depth - 1), '[') +
           "1" + std::string(static_cast<std::size_t>(depth - 1), ']') + "}";
}

// The first line of a shard's file, made by the same function that writes the real ones, so writer
// and reader are tested against each other. It ends in a newline so that entry lines can be
// appended directly.
std::string record(const std::vector<std::string>& paths, int index = 1, int count = 1)
{
    ComparisonOptions options;
    // Method and luminance are set by hand and the range is left at its default, so a reader that
    // falls back on defaults for the first two is noticed.
    options.settings.method = CompareMethod::Neighbourhood;
    options.settings.luminance = 6;
    // The closing 2 is what ReadShard gives back as the record's skipped count; the number of
    // paths comes back as its entries.
    return ShardRecordLine(Shard{index, count, true}, options, "", paths, 2) + "\n";
}

TEST(ResultLinesTest, ReadsTheRecordAndEveryEntry)
{
    TempDir dir;
    // Three entries with a blank line after the first, which the reader must pass over without a
    // problem or an extra entry.
    const std::string one = dir.write(
        "one.jsonl",
        bytesOf(record({"a.png", "a/c.png", "b.png"}) +
                "{\"path\":\"a.png\",\"status\":\"missing\",\"first\":{\"path\":\"e/a.png\"}}\n"
                "\n"
                "{\"path\":\"a/c.png\",\"status\":\"error\",\"message\":\"bad \\u00e9\",\"pictures\":\"pairs/../x\"}\n"
                "{\"path\":\"b.png\",\"status\":\"differ\",\"total\":12,\"unmatched\":3,\"matchRate\":75.00,"
                "\"map\":{\"width\":4,\"height\":3},\"first\":{\"path\":\"e/b.png\",\"width\":4,\"height\":5},"
                "\"second\":{\"path\":\"a/b.png\",\"width\":6,\"height\":3},\"method\":\"neighbourhood\","
                "\"pictures\":\"pairs/0123\"}\n"));
    const ShardInput shard = ReadShard(one);
    EXPECT_EQ(shard.problems, std::vector<std::string>{});
    // The record is dereferenced below, so its absence has to end the test here.
    ASSERT_TRUE(shard.record);
    EXPECT_EQ(shard.record->shard.index, 1);
    EXPECT_EQ(shard.record->entries, 3);
    EXPECT_EQ(shard.record->skipped, 2);
    EXPECT_EQ(SettingsText(shard.record->settings), "method neighbourhood, luminance threshold 6, range 1");
    ASSERT_EQ(shard.entries.size(), 3u);
    EXPECT_EQ(shard.entries[0].status, EntryStatus::Missing);
    EXPECT_EQ(shard.entries[0].first.path, "e/a.png");
    EXPECT_EQ(shard.entries[1].message, "bad é");
    // The folder "pairs/../x" steps upwards, so it is dropped, while the entry and its message
    // stay.
    EXPECT_EQ(shard.entries[1].pictures, "");
    const EntryResult& b = shard.entries[2];
    EXPECT_EQ(b.status, EntryStatus::Differ);
    EXPECT_EQ(b.total, 12);
    EXPECT_EQ(b.unmatched, 3);
    EXPECT_EQ(b.matchRate, "75.00");
    EXPECT_EQ(b.mapWidth, 4);
    EXPECT_EQ(b.mapHeight, 3);
    // The two pictures have different sizes and the map covers what they share: 4 is the smaller
    // width of 4 and 6, 3 the smaller height of 5 and 3, which also gives the total of 12.
    EXPECT_EQ((std::vector<int32_t>{b.first.width, b.first.height, b.second.width, b.second.height}),
              (std::vector<int32_t>{4, 5, 6, 3}));
    EXPECT_EQ(b.pictures, ""); // a bare file of lines brings no pictures
    // The entry keeps the line it was read from; rfind with position 0 only asks whether the text
    // starts this way.
    EXPECT_EQ(b.json.rfind("{\"path\":\"b.png\"", 0), 0u);
}

TEST(ResultLinesTest, LinesThatAreNotOursAreProblems)
{
    TempDir dir;
    const std::string lines = dir.write(
        "bad.jsonl", bytesOf(record({"deep"}) + "[1]\n{\"path\":\"x\",\"status\":\"odd\"}\n{\"path\":\"x\"\n"
                             "{\"path\":1,\"status\":\"new\"}\n" + nested(65) + "\n" + nested(64) +
                             "\n{\"path\":\"y\",\"status\":\"new\"} x\n" + record({"deep"})));
    const ShardInput shard = ReadShard(lines);
    ASSERT_EQ(shard.entries.size(), 1u);
    EXPECT_EQ(shard.entries[0].path, "deep");
    std::vector<std::string> expected;
    for (const int line : {2, 3, 4, 5, 6, 8})
        expected.push_back(lines + ":" + std::to_string(line) + ": not a line of results");
    expected.push_back(lines + ":9: a second shard's record");
    EXPECT_EQ(shard.problems, expected);

    // Without a record first, or with one that is not whole, nothing is read.
    const struct {
        std::string text;
        std::string problem;
    } refused[] = {
        {"{\"path\":\"a.png\",\"status\":\"new\"}\n", ":1: not a shard's record: only the output of --batch --shard K/N merges"},
        {"\n\n{\"record\":\"shard\",\"shard\":3,\"shards\":2}\n", ":3: not a shard's record: only the output of "
                                                                   "--batch --shard K/N merges"},
        {"", ": empty: no shard's record"},
    };
    // Each round writes the same file name again, so a file must be read before the next text
    // replaces it.
    for (const auto& r : refused) {
        const std::string file = dir.write("refused.jsonl", bytesOf(r.text));
        const ShardInput input = ReadShard(file);
        EXPECT_FALSE(input.record);
        EXPECT_EQ(input.problems, std::vector<std::string>{file + r.problem});
    }
    // A file that cannot be opened gives a problem too, with no line number, instead of an
    // exception.
    EXPECT_EQ(ReadShard(dir.path() + "/none.jsonl").problems,
              std::vector<std::string>{"cannot read " + dir.path() + "/none.jsonl"});
}

TEST(ResultLinesTest, AMemberTakenOutLeavesTheRestAsWritten)
{
    // The comma has to go with the member: the one after it when the member comes first, the one
    // before it when it comes last, and none when it is alone, which leaves {}. The value
    // {"a":["}",{}]} has a brace inside a string, so its end cannot be found by counting braces
    // alone.
    const struct {
        std::string line;
        std::string without;
    } cases[] = {
        {R"({"path":"a","status":"differ","pictures":"pairs/01","matchRate":100.00})",
         R"({"path":"a","status":"differ","matchRate":100.00})"},
        {R"({"pictures":"p","path":"a"})", R"({"path":"a"})"},
        {R"({"path":"a","pictures":"p"})", R"({"path":"a"})"},
        {R"({ "pictures" : "p" })", R"({})"},
        // Only a member of the outermost object, never a string that says so.
        {R"({"path":"\"pictures\":","x":{"pictures":1},"pictures":{"a":["}",{}]},"y":2})",
         R"({"path":"\"pictures\":","x":{"pictures":1},"y":2})"},
        {R"({"path":"a","picturesX":1})", R"({"path":"a","picturesX":1})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutMember(c.line, "pictures"), c.without) << c.line;
}

// What --approve and the viewer read back: the files' records, the sizes
// of a lone picture, the largest regions of a pair; a record that is not
// one of ours is no record.
TEST(ResultLinesTest, RecordsSizesAndRegionsComeBack)
{
    EntryResult lone;
    lone.path = "n/new.png";
    lone.status = EntryStatus::New;
    lone.pictures = "pairs/0123";
    // The fields in order are path, width, height and the file's digest, which is 52 bytes long
    // with a hash of 64 hex digits. The first side is left empty, and the written line then has no
    // "first" at all.
    lone.second = {"act/n/new.png", 1024, 9000, FileDigest{52, std::string(64, 'a')}};
    const std::string line = LoneResultLine(lone);
    EXPECT_EQ(line, "{\"path\":\"n/new.png\",\"status\":\"new\",\"pictures\":\"pairs/0123\",\"files\":{\"second\":"
                    "{\"bytes\":52,\"sha256\":\"" + std::string(64, 'a') + "\"}},\"second\":{\"path\":\"act/n/new.png\","
                    "\"width\":1024,\"height\":9000}}");
    TempDir dir;
    // The second file's hash is not hex, so that digest alone is dropped and the entry, with its
    // sizes, is kept. The region count of 3 is larger than the two regions listed, which is no
    // problem either.
    const std::string pair =
        "{\"path\":\"p.png\",\"status\":\"differ\",\"files\":{\"first\":{\"bytes\":7,\"sha256\":\"" + std::string(64, 'b') +
        "\"},\"second\":{\"bytes\":8,\"sha256\":\"not hex\"}},\"first\":{\"path\":\"e/p.png\",\"width\":5,"
        "\"height\":4},\"second\":{\"path\":\"a/p.png\",\"width\":6,\"height\":4},\"map\":{\"width\":5,\"height\":4},"
        "\"regions\":{\"count\":3,\"largest\":[{\"x\":1,\"y\":2,\"width\":3,\"height\":1,\"pixels\":3},"
        "{\"x\":0,\"y\":0,\"width\":1,\"height\":1,\"pixels\":1}]}}";
    // ReadRunResults takes lines that start without a shard's record, which ReadShard refuses.
    const ShardInput read = ReadRunResults(dir.write("r.jsonl", bytesOf(line + "\n" + pair + "\n")));
    EXPECT_EQ(read.problems, std::vector<std::string>{});
    EXPECT_FALSE(read.record);
    ASSERT_EQ(read.entries.size(), 2u);
    const EntryResult& n = read.entries[0];
    EXPECT_EQ(n.second.path, "act/n/new.png");
    EXPECT_EQ(n.second.width, 1024);
    EXPECT_EQ(n.second.height, 9000);
    EXPECT_EQ(n.second.file, (FileDigest{52, std::string(64, 'a')}));
    EXPECT_FALSE(n.first.file);
    const EntryResult& p = read.entries[1];
    EXPECT_EQ(p.first.file, (FileDigest{7, std::string(64, 'b')}));
    EXPECT_FALSE(p.second.file);
    EXPECT_EQ(p.second.width, 6);
    // Each region is x, y, width, height and pixels, in the order in which the line lists them.
    EXPECT_EQ(p.regions, (std::vector<Region>{{1, 2, 3, 1, 3}, {0, 0, 1, 1, 1}}));
}

// --approve takes a whole run's lines and a shard's alike: the shard's
// record first is kept, a record anywhere else is a problem.
TEST(ResultLinesTest, ARunsLinesWithOrWithoutAShardsRecord)
{
    TempDir dir;
    const std::string entry = "{\"path\":\"a.png\",\"status\":\"new\",\"second\":{\"path\":\"act/a.png\"}}\n";
    // The record is made from two paths but only one entry follows, and reading the file reports
    // no problem for that.
    const std::string shard = dir.write("shard.jsonl", bytesOf(record({"a.png", "b.png"}, 2, 2) + entry));
    const ShardInput run = ReadRunResults(shard);
    EXPECT_EQ(run.problems, std::vector<std::string>{});
    ASSERT_TRUE(run.record);
    EXPECT_EQ(run.record->shard.index, 2);
    ASSERT_EQ(run.entries.size(), 1u);
    EXPECT_EQ(run.entries[0].second.path, "act/a.png");

    // The two wordings differ by what came before: a record after entries when the file had none
    // at its start, a second record when it had one.
    const std::string late = dir.write("late.jsonl", bytesOf(entry + record({"a.png"})));
    EXPECT_EQ(ReadRunResults(late).problems, std::vector<std::string>{late + ":2: a shard's record after entries"});
    const std::string twice = dir.write("twice.jsonl", bytesOf(record({"a.png"}) + entry + record({"a.png"})));
    EXPECT_EQ(ReadRunResults(twice).problems, std::vector<std::string>{twice + ":3: a second shard's record"});
    // An empty file is a run without entries here, whereas ReadShard calls it a problem.
    EXPECT_EQ(ReadRunResults(dir.write("empty.jsonl", {})).problems, std::vector<std::string>{});
}

TEST(ResultLinesTest, PictureFoldersByThePathsHash)
{
    // One name is pinned in full so that a change of the hash shows up; the length and inequality
    // checks below would let it pass.
    EXPECT_EQ(PictureFolderName(""), "cbf29ce484222325");
    EXPECT_EQ(PictureFolderName("a.png").size(), 16u);
    EXPECT_NE(PictureFolderName("a.png"), PictureFolderName("b.png"));
}

} // namespace
