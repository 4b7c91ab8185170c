// The shards' JSON Lines read back for --merge: the record first, each
// entry's fields, lines that are not ours refused with their place, picture
// folders that could lead out of the report dropped, and a member taken out
// of a line without touching the rest of it.

#include <gtest/gtest.h>

#include "BmpBuilder.h"
#include "batch/ResultLines.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A line of `depth` containers, a number in the innermost.
std::string nested(int depth)
{
    return "{\"path\":\"deep\",\"status\":\"new\",\"x\":" + std::string(static_cast<std::size_t>(depth - 1), '[') +
           "1" + std::string(static_cast<std::size_t>(depth - 1), ']') + "}";
}

std::string record(const std::vector<std::string>& paths, int index = 1, int count = 1)
{
    ComparisonOptions options;
    options.settings.method = CompareMethod::Neighbourhood;
    options.settings.luminance = 6;
    return ShardRecordLine(Shard{index, count, true}, options, "", paths, 2) + "\n";
}

TEST(ResultLinesTest, ReadsTheRecordAndEveryEntry)
{
    TempDir dir;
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
    ASSERT_TRUE(shard.record);
    EXPECT_EQ(shard.record->shard.index, 1);
    EXPECT_EQ(shard.record->entries, 3);
    EXPECT_EQ(shard.record->skipped, 2);
    EXPECT_EQ(SettingsText(shard.record->settings), "method neighbourhood, luminance threshold 6, range 1");
    ASSERT_EQ(shard.entries.size(), 3u);
    EXPECT_EQ(shard.entries[0].status, EntryStatus::Missing);
    EXPECT_EQ(shard.entries[0].firstPath, "e/a.png");
    EXPECT_EQ(shard.entries[1].message, "bad é");
    EXPECT_EQ(shard.entries[1].pictures, "");
    const EntryResult& b = shard.entries[2];
    EXPECT_EQ(b.status, EntryStatus::Differ);
    EXPECT_EQ(b.total, 12);
    EXPECT_EQ(b.unmatched, 3);
    EXPECT_EQ(b.matchRate, "75.00");
    EXPECT_EQ(b.mapWidth, 4);
    EXPECT_EQ(b.mapHeight, 3);
    EXPECT_EQ((std::vector<int32_t>{b.firstWidth, b.firstHeight, b.secondWidth, b.secondHeight}),
              (std::vector<int32_t>{4, 5, 6, 3}));
    EXPECT_EQ(b.pictures, ""); // a bare file of lines brings no pictures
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
    for (const auto& r : refused) {
        const std::string file = dir.write("refused.jsonl", bytesOf(r.text));
        const ShardInput input = ReadShard(file);
        EXPECT_FALSE(input.record);
        EXPECT_EQ(input.problems, std::vector<std::string>{file + r.problem});
    }
    EXPECT_EQ(ReadShard(dir.path() + "/none.jsonl").problems,
              std::vector<std::string>{"cannot read " + dir.path() + "/none.jsonl"});
}

TEST(ResultLinesTest, AMemberTakenOutLeavesTheRestAsWritten)
{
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

TEST(ResultLinesTest, PictureFoldersByThePathsHash)
{
    EXPECT_EQ(PictureFolderName(""), "cbf29ce484222325");
    EXPECT_EQ(PictureFolderName("a.png").size(), 16u);
    EXPECT_NE(PictureFolderName("a.png"), PictureFolderName("b.png"));
}

} // namespace
