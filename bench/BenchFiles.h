#pragma once
// The benchmark pairs as BMP files in the temporary folder, written once per
// process and removed at exit, for the figures that read files.

#include <string>

#include "BenchImages.h"

enum class BenchFile {
    First,    // the pair's first image
    Second,   // its second image
    Unrelated // the first image with every byte's top bit flipped: every pixel differs by 128 in each channel
};

// The file's path, or an empty string when it could not be written.
const std::string& BenchFilePath(BenchPair& pair, BenchFile which);
