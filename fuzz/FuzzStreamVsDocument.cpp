// Fuzzes the streamed comparison against the document's on two fuzzed files
// (the input as ortlan_fuzz_compare_cli reads it: a control byte, the split,
// the two files). Whatever the files hold, both must end the same way: the
// same refusal, or the same counts, report and pictures. The control byte
// also picks the number of workers and the block size, so that block edges
// fall everywhere.

#include <cstdint>
#include <cstdio>

#include "ComparisonPaths.h"
#include "FuzzPairInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The document reads BMP files only; PNG files have a target of their own.
    const std::optional<FuzzPair> pair = WriteFuzzPair(data, size);
    if (!pair || pair->png)
        return 0;
    const uint8_t control = pair->control;
    static const CompareMethod methods[] = {CompareMethod::Exact, CompareMethod::Tolerant,
                                            CompareMethod::Neighbourhood, CompareMethod::Neighbourhood};
    const CompareSettings settings{methods[control & 3], (control >> 2) % 4 * 5, (control >> 4) % 3};
    PassOptions tuning;
    tuning.workers = 1 + (control >> 6) % 3;
    tuning.blockBytes = (control & 0x80) != 0 ? 1 : int64_t{256} << 10;

    const PathOutcome document = CompareThroughDocument(pair->first, pair->second, settings);
    const PathOutcome streamed = CompareByStreaming(pair->first, pair->second, settings, tuning);
    if (!(streamed == document)) {
        std::fprintf(stderr, "document: %s\nstreamed: %s\n", Describe(document).c_str(), Describe(streamed).c_str());
        FuzzPlatform::fail("the streamed comparison differs from the document's");
    }
    std::remove(pair->first.c_str());
    std::remove(pair->second.c_str());
    return 0;
}
