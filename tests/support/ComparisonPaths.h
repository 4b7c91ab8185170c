#pragma once
// The same comparison of two files run two ways: through the window's
// document (load both, run the compare command, count, render the two map
// panes) and streamed through the comparison pass, as ortlan-compare runs it.
// Each comes back as what a user sees, so that the two can be required to be
// identical. No test framework: the fuzz targets use these too.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CompareSettings.h"
#include "stream/ComparePass.h"

struct PathOutcome {
    // Empty when the two images were compared; otherwise why not: the
    // message the user is shown ("BMP File Header異常 3", a read error's
    // sentence), "not opened: PATH" for a file refused without a word, or
    // the reason the comparison was refused.
    std::string failure;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    int64_t matched = 0;
    std::string report;
    // The map pane's and the masked pane's pictures: rows top-down, three
    // bytes (blue, green, red) a pixel.
    std::vector<uint8_t> mapPicture;
    std::vector<uint8_t> maskedPicture;

    bool operator==(const PathOutcome&) const = default;
};

// Through the document, over the process's image store (which it resets).
PathOutcome CompareThroughDocument(const std::string& first, const std::string& second,
                                   const CompareSettings& settings);

// Streamed from BMP or PNG files; `tuning` sets the workers and the block
// size (its settings are replaced by `settings`).
PathOutcome CompareByStreaming(const std::string& first, const std::string& second, const CompareSettings& settings,
                               PassOptions tuning = {});

// The tunings a streamed comparison is checked with: one worker; three
// workers with blocks of one row; two with blocks of a few rows; the
// defaults. Block edges are where a streamed neighbourhood could go wrong.
std::vector<PassOptions> PassTunings();

// A one-line account of an outcome, for failure messages.
std::string Describe(const PathOutcome& outcome);
