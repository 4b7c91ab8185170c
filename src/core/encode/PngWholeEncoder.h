#pragma once
// A small picture held whole in memory written as a PNG file in one go:
// the image data deflated by libdeflate in a single call, several times
// faster than a streaming deflate for thumbnails and the like. Pictures too
// large to hold whole go through PngEncoder row by row instead.

#include <cstdint>
#include <string>
#include <vector>

// The PNG file of a width x height picture whose rows, `width * channels`
// bytes each and one after another, hold blue first (3 channels, or 4 with
// alpha last), as the engine's rows do. Empty with `error` set when memory
// ran out.
std::vector<uint8_t> EncodePngWhole(const uint8_t* rows, int32_t width, int32_t height, int channels,
                                    std::string& error);
