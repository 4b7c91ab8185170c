#pragma once
// A temporary folder for the files of one command-line test, with helpers
// that write tiny BMP files into it and read output pictures back with the
// core's own reader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "CompareProcess.h"
#include "PngBuilder.h"

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Bgr> pixels; // rows top to bottom
};

class CliFixture : public ::testing::Test {
protected:
    // Writes a BMP of the given picture (rows top to bottom) as `name`; returns its path.
    std::string bmp(const std::string& name, int width, int height, const std::vector<Bgr>& pixels,
                    const BmpOptions& options = {}) const
    {
        return dir.write(name, BmpBytes(width, height, pixels, options));
    }
    // Writes a PNG of the given picture as `name`; returns its path.
    std::string png(const std::string& name, int width, int height, const std::vector<Rgba>& pixels,
                    const PngBuild& build = {}) const
    {
        return dir.write(name, PngBytes(width, height, pixels, build));
    }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }

    // The names in the folder, sorted.
    std::vector<std::string> folderContents() const;

    TempDir dir;
};

// Reads `path` with the core's BMP reader. Fails the test when it does not load.
Picture LoadBack(const std::string& path);

// Decodes a BMP or PNG file as the command line reads it: its rows top down
// in the engine's byte order, and its bytes a pixel. Fails the test when it
// does not open.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    std::vector<uint8_t> bytes;
};
DecodedPicture DecodePicture(const std::string& path);
