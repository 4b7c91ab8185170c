#pragma once
// The exit statuses of ortlan-compare, in every mode.

inline constexpr int kExitAllMatched = 0;    // every pixel (or entry) matched, or is within the pass limits
inline constexpr int kExitSomeUnmatched = 1; // otherwise
inline constexpr int kExitTrouble = 2;       // a usage error, a file or entry that could not be read or compared,
                                             // an output that could not be written
