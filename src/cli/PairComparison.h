#pragma once
// One comparison of two picture files, as ortlan-compare runs it for a pair
// on its command line and for every pair of a batch: both files opened (BMP
// or PNG by their signature) and the ignore mask if given, the pass run with
// the analysis when asked and any pictures the caller adds, and every
// refusal kept as a PairFailure.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "JsonReport.h"
#include "PairFailure.h"
#include "options/Options.h"
#include "analysis/PassAnalysis.h"
#include "base/Expected.h"
#include "io/BmpRowSource.h"
#include "stream/ComparePass.h"

struct PairOutcome {
    // Why the pair was not compared; nothing when it was.
    std::optional<PairFailure> failure;
    PassResult result;
    ImageFacts first;  // the paths as given, and the sizes once opened
    ImageFacts second;
    PassAnalysisResult analysis; // when asked for
    bool hasAlpha = false;       // the pictures were compared with alpha
    bool sameFiles = false;      // the two files have the same bytes (read once; every pixel matches)

    bool compared() const { return !failure; }
    int64_t unmatched() const { return result.total() - result.matched; }
    bool sizesDiffer() const { return SizesDiffer(first, second); }
};

struct PairRun {
    bool analysis = false; // the JSON's schema 2 fields
    int workers = 0;       // the pass's workers; 0: its default
    std::vector<PassObserver*> observers; // pictures and the like, called as the pass goes
    // Called once both files (and the mask) are open, with the sizes and
    // sameFiles known, before the pass: more observers for it, e.g. only for
    // a pair that may differ.
    std::function<std::vector<PassObserver*>(const PairOutcome&)> observersFor;
};

// The ignore mask: read by the BMP reader, with its messages, and refused
// when the file ends before its last pixel row (the missing rows would read
// as black and quietly leave their pixels out).
Expected<BmpRowSource, PairFailure> OpenIgnoreMask(const std::string& path);

// Compares `first` with `second` with `options` (method, thresholds, ignore
// mask, regions).
PairOutcome ComparePair(const ComparisonOptions& options, const std::string& first, const std::string& second,
                        const PairRun& run);

// Whether a compared pair passes: its two images have the same size (or
// --allow-size-change) and every compared pixel matched, or, with
// --max-unmatched or --min-rate, the result is within every limit given. A
// layout change is a failure that no count of pixels can excuse.
bool PairPasses(const ComparisonOptions& options, const PairOutcome& outcome);

// "sizes differ: 1024x768 against 1024x800"
std::string SizesDifferText(int32_t firstWidth, int32_t firstHeight, int32_t secondWidth, int32_t secondHeight);

// The JSON facts of a compared pair.
ComparisonFacts FactsOf(const ComparisonOptions& options, const PairOutcome& outcome);
