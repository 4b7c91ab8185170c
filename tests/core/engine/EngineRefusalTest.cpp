// Every way the engine refuses a comparison, at both layers: the operation
// returns 0 and the core 0, and not one map byte changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "EngineTestImage.h"
#include "doc/COrtlanDocIP.h"
#include "engine/CheckCompareImages.h"
#include "engine/CompareCores.h"
#include "store/ImageStore.h"

namespace {

// Builds one comparable trio of images, spoils its descriptors one rule at a time and runs each
// spoiled trio through six comparison calls, three free functions and three COrtlanDocIP methods.
// entries() supplies the calls, zeroValues() and failedRules() the changes, and the fixture the
// buffers that the descriptors point into. The changes alter descriptors only, so a buffer still
// full of the sentinel shows that no call wrote to it. 0xAB works as the sentinel because MapFlags
// accepts only 0 and 1 as flags.
constexpr uint8_t kSentinel = 0xAB;

struct Descs {
    ImageDesc first;
    ImageDesc second;
    ImageDesc map;
};

struct Entry {
    std::string name;
    std::function<int(const Descs&)> run;
    // A refusal is 0 at both layers, so only the success value differs: -1 for the cores, 1 for
    // the document methods.
    int written; // what the entry returns when it wrote the map
};

std::vector<Entry> entries()
{
    return {
        {"CompareExactCore", [](const Descs& d) { return CompareExactCore(d.first, d.second, d.map); }, -1},
        {"CompareTolerantCore", [](const Descs& d) { return CompareTolerantCore(d.first, d.second, d.map, 10); }, -1},
        {"CompareNeighbourhoodCore",
         [](const Descs& d) { return CompareNeighbourhoodCore(d.first, d.second, d.map, 10, 1); }, -1},
        {"CompareExact", [](const Descs& d) { return COrtlanDocIP().CompareExact(d.first, d.second, d.map); }, 1},
        {"CompareTolerant", [](const Descs& d) { return COrtlanDocIP().CompareTolerant(d.first, d.second, d.map); },
         1},
        {"CompareNeighbourhood",
         [](const Descs& d) { return COrtlanDocIP().CompareNeighbourhood(d.first, d.second, d.map); }, 1},
    };
}

struct Refusal {
    std::string name;
    std::function<void(Descs&)> change;
};

// Each of the fifteen values set to zero.
std::vector<Refusal> zeroValues()
{
    // Three images with one pointer and four sizes each give 3 x (1 + 4) = 15 cases.
    std::vector<Refusal> cases;
    const std::pair<const char*, ImageDesc Descs::*> images[] = {
        {"first", &Descs::first}, {"second", &Descs::second}, {"map", &Descs::map}};
    const std::pair<const char*, int32_t ImageDesc::*> sizes[] = {{"width", &ImageDesc::width},
                                                                  {"height", &ImageDesc::height},
                                                                  {"bytesPerPixel", &ImageDesc::bytesPerPixel},
                                                                  {"rowBytes", &ImageDesc::rowBytes}};
    for (const auto& [imageName, image] : images) {
        // The member pointers are captured by copy because the lambdas run after the local arrays
        // they came from are gone.
        cases.push_back({std::string(imageName) + ".pixels null", [image](Descs& d) { (d.*image).pixels = nullptr; }});
        for (const auto& [sizeName, size] : sizes)
            cases.push_back({std::string(imageName) + "." + sizeName + " 0", [image, size](Descs& d) { (d.*image).*size = 0; }});
    }
    return cases;
}

// The precondition rules beyond the zero tests, and negative sizes, which
// would step the traversal out of the buffers.
std::vector<Refusal> failedRules()
{
    // One less than the map's size is the smallest breach: a map 4 wide gives an image 3 wide. A
    // map width of -1 passes that size rule, and -3 bytes per pixel in all three images passes the
    // equality rule, so these need a test of sign.
    return {
        {"map wider than first", [](Descs& d) { d.first.width = d.map.width - 1; }},
        {"map wider than second", [](Descs& d) { d.second.width = d.map.width - 1; }},
        {"map taller than first", [](Descs& d) { d.first.height = d.map.height - 1; }},
        {"map taller than second", [](Descs& d) { d.second.height = d.map.height - 1; }},
        {"first bytesPerPixel differs", [](Descs& d) { d.first.bytesPerPixel = 4; }},
        {"second bytesPerPixel differs", [](Descs& d) { d.second.bytesPerPixel = 1; }},
        {"negative map width", [](Descs& d) { d.map.width = -1; }},
        {"negative map height", [](Descs& d) { d.map.height = -2; }},
        {"negative first width", [](Descs& d) { d.first.width = -5; }},
        {"negative bytesPerPixel everywhere",
         [](Descs& d) { d.first.bytesPerPixel = d.second.bytesPerPixel = d.map.bytesPerPixel = -3; }},
        {"negative second rowBytes", [](Descs& d) { d.second.rowBytes = -15; }},
        {"negative map rowBytes", [](Descs& d) { d.map.rowBytes = -12; }},
    };
}

class EngineRefusalTest : public ::testing::Test {
protected:
    void SetUp() override { ResetImageStoreForTest(); }
    void TearDown() override { ResetImageStoreForTest(); }

    // First 4 x 3, second 5 x 4, map 4 x 3: comparable as they are.
    TestImage first{4, 3, 3, 0, 10};
    TestImage second{5, 4, 3, 0, 10};
    TestImage map{4, 3, 3, 0, kSentinel};
    // The descriptors hold bytes.data(), so they stay usable only while the fixture's vectors are
    // not resized.
    Descs valid() { return Descs{first.desc(), second.desc(), map.desc()}; }
};

TEST_F(EngineRefusalTest, ComparableImagesAreWrittenByEveryEntry)
{
    // Without this, a base trio that was refused for some other reason would let the refusal test
    // pass.
    EXPECT_EQ(CheckCompareImages(first.desc(), second.desc(), map.desc()), -1);
    for (const Entry& entry : entries()) {
        SCOPED_TRACE(entry.name);
        // Refilled before each entry, or the flags left by the previous one would satisfy the
        // check.
        std::fill(map.bytes.begin(), map.bytes.end(), kSentinel);
        EXPECT_EQ(entry.run(valid()), entry.written);
        // The map has 4 x 3 = 12 pixels, and each is flagged 1 because both images are filled with
        // 10.
        EXPECT_EQ(MapFlags(map), std::vector<int>(12, 1));
    }
}

TEST_F(EngineRefusalTest, EveryRefusalLeavesTheMapUntouched)
{
    std::vector<Refusal> cases = zeroValues();
    const std::vector<Refusal> rules = failedRules();
    cases.insert(cases.end(), rules.begin(), rules.end());
    for (const Refusal& refusal : cases) {
        // Starts from valid descriptors again, so that each case breaks one rule. The map is not
        // refilled, so a stray write also fails the cases after it; the first trace names the
        // culprit.
        Descs d = valid();
        refusal.change(d);
        for (const Entry& entry : entries()) {
            SCOPED_TRACE(refusal.name + " / " + entry.name);
            EXPECT_EQ(entry.run(d), 0);
            EXPECT_TRUE(std::all_of(map.bytes.begin(), map.bytes.end(), [](uint8_t b) { return b == kSentinel; }));
        }
        // The one case that the precondition accepts although the entries refuse it.
        if (refusal.name != "first.pixels null") {
            SCOPED_TRACE(refusal.name);
            EXPECT_EQ(CheckCompareImages(d.first, d.second, d.map), 0);
        }
    }
}

TEST_F(EngineRefusalTest, PreconditionDoesNotLookAtTheFirstImagesBuffer)
{
    Descs d = valid();
    d.first.pixels = nullptr;
    EXPECT_EQ(CheckCompareImages(d.first, d.second, d.map), -1);
}

TEST_F(EngineRefusalTest, ImagesLargerThanTheMapInEitherDirectionAreAccepted)
{
    // Each image equals the 4 x 3 map in one direction and exceeds it in the other; swapping them
    // tries both shapes in both positions.
    TestImage wide(9, 3, 3, 0, 10);
    TestImage tall(4, 8, 3, 0, 10);
    EXPECT_EQ(CheckCompareImages(wide.desc(), tall.desc(), map.desc()), -1);
    EXPECT_EQ(CheckCompareImages(tall.desc(), wide.desc(), map.desc()), -1);
}

} // namespace
