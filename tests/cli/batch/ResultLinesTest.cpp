// The shards' JSON Lines read back for --merge: entries sorted by path and
// taken once, lines that are not ours refused with their place, the
// settings from the first compared pair, and picture folders that could
// lead out of the report dropped.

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

TEST(ResultLinesTest, MergesShardsInPathOrder)
{
    TempDir dir;
    const std::string one = dir.write(
        "one.jsonl",
        bytesOf("{\"path\":\"b.png\",\"status\":\"differ\",\"total\":12,\"unmatched\":3,\"matchRate\":75.00,"
                "\"map\":{\"width\":4,\"height\":3},\"method\":\"neighbourhood\",\"luminanceThreshold\":6,"
                "\"rangeThreshold\":1,\"pictures\":\"pairs/0123\",\"first\":{\"path\":\"e/b.png\"}}\n"
                "\n"
                "{\"path\":\"a.png\",\"status\":\"missing\",\"first\":{\"path\":\"e/a.png\"}}\n"));
    const std::string two = dir.write(
        "two.jsonl", bytesOf("{\"path\":\"a/c.png\",\"status\":\"error\",\"message\":\"bad \\u00e9\",\"pictures\":\"pairs/../x\"}\n"
                             "{\"path\":\"a.png\",\"status\":\"matched\"}\n"));
    const MergedResults merged = ReadShardResults({one, two});
    ASSERT_EQ(merged.results.size(), 3u);
    EXPECT_EQ(merged.results[0].path, "a.png");
    EXPECT_EQ(merged.results[0].status, EntryStatus::Missing); // the first shard's
    EXPECT_EQ(merged.results[0].first.path, "e/a.png");
    EXPECT_EQ(merged.results[1].path, "a/c.png");
    EXPECT_EQ(merged.results[1].message, "bad é");
    EXPECT_EQ(merged.results[1].pictures, "");
    const EntryResult& b = merged.results[2];
    EXPECT_EQ(b.status, EntryStatus::Differ);
    EXPECT_EQ(b.total, 12);
    EXPECT_EQ(b.unmatched, 3);
    EXPECT_EQ(b.matchRate, "75.00");
    EXPECT_EQ(b.mapWidth, 4);
    EXPECT_EQ(b.mapHeight, 3);
    EXPECT_EQ(b.pictures, ""); // a bare file of lines brings no pictures
    EXPECT_EQ(b.json.rfind("{\"path\":\"b.png\"", 0), 0u);
    EXPECT_EQ(merged.settings, "method neighbourhood, luminance threshold 6, range 1");
    EXPECT_EQ(merged.problems, std::vector<std::string>{"1 entries appear in more than one shard; the first of each is kept"});
}

TEST(ResultLinesTest, LinesThatAreNotOursAreProblems)
{
    TempDir dir;
    const std::string lines = dir.write(
        "bad.jsonl", bytesOf("[1]\n{\"path\":\"x\",\"status\":\"odd\"}\n{\"path\":\"x\"\n{\"path\":1,\"status\":\"new\"}\n" +
                             nested(65) + "\n" + nested(64) + "\n{\"path\":\"y\",\"status\":\"new\"} x\n"));
    const MergedResults merged = ReadShardResults({lines, dir.path() + "/none.jsonl"});
    ASSERT_EQ(merged.results.size(), 1u);
    EXPECT_EQ(merged.results[0].path, "deep");
    std::vector<std::string> expected;
    for (const int line : {1, 2, 3, 4, 5, 7})
        expected.push_back(lines + ":" + std::to_string(line) + ": not a line of results");
    expected.push_back("cannot read " + dir.path() + "/none.jsonl");
    EXPECT_EQ(merged.problems, expected);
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
    lone.second = {"act/n/new.png", 1024, 9000, FileDigest{52, std::string(64, 'a')}};
    const std::string line = LoneResultLine(lone);
    EXPECT_EQ(line, "{\"path\":\"n/new.png\",\"status\":\"new\",\"pictures\":\"pairs/0123\",\"files\":{\"second\":"
                    "{\"bytes\":52,\"sha256\":\"" + std::string(64, 'a') + "\"}},\"second\":{\"path\":\"act/n/new.png\","
                    "\"width\":1024,\"height\":9000}}");
    TempDir dir;
    const std::string pair =
        "{\"path\":\"p.png\",\"status\":\"differ\",\"files\":{\"first\":{\"bytes\":7,\"sha256\":\"" + std::string(64, 'b') +
        "\"},\"second\":{\"bytes\":8,\"sha256\":\"not hex\"}},\"first\":{\"path\":\"e/p.png\",\"width\":5,"
        "\"height\":4},\"second\":{\"path\":\"a/p.png\",\"width\":6,\"height\":4},\"map\":{\"width\":5,\"height\":4},"
        "\"regions\":{\"count\":3,\"largest\":[{\"x\":1,\"y\":2,\"width\":3,\"height\":1,\"pixels\":3},"
        "{\"x\":0,\"y\":0,\"width\":1,\"height\":1,\"pixels\":1}]}}";
    const MergedResults read = ReadShardResults({dir.write("r.jsonl", bytesOf(line + "\n" + pair + "\n"))});
    ASSERT_EQ(read.results.size(), 2u);
    const EntryResult& n = read.results[0];
    EXPECT_EQ(n.second.path, "act/n/new.png");
    EXPECT_EQ(n.second.width, 1024);
    EXPECT_EQ(n.second.height, 9000);
    EXPECT_EQ(n.second.file, (FileDigest{52, std::string(64, 'a')}));
    EXPECT_FALSE(n.first.file);
    const EntryResult& p = read.results[1];
    EXPECT_EQ(p.first.file, (FileDigest{7, std::string(64, 'b')}));
    EXPECT_FALSE(p.second.file);
    EXPECT_EQ(p.second.width, 6);
    EXPECT_EQ(p.regions, (std::vector<Region>{{1, 2, 3, 1, 3}, {0, 0, 1, 1, 1}}));
}

TEST(ResultLinesTest, PictureFoldersByThePathsHash)
{
    EXPECT_EQ(PictureFolderName(""), "cbf29ce484222325");
    EXPECT_EQ(PictureFolderName("a.png").size(), 16u);
    EXPECT_NE(PictureFolderName("a.png"), PictureFolderName("b.png"));
}

} // namespace
