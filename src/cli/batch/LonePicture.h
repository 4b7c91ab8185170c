#pragma once
// The picture of an entry found in one folder only ("missing" or "new"), for
// the HTML report: a copy of the file as it is, for the full-size view, and
// its thumbnail (the top-left of it when it is too tall or wide to show
// whole), read once, a block of rows at a time.

#include <string>

#include "JsonReport.h"

// Reads the picture `image.path` (and so learns its size), writes its
// thumbnail and its copy into `folder` under the names of `which` ("first"
// or "second"): empty, or what failed.
std::string MakeLonePicture(const std::string& folder, const std::string& which, ImageFacts& image);

// Learns the size of the picture `image.path` from its headers; leaves it
// 0 x 0 when they cannot be read (the run without a report says no more:
// the entry is only in one folder, whatever the file holds).
void ReadLonePictureSize(ImageFacts& image);

// The name of the thumbnail of the first or second picture.
const char* ThumbnailName(const std::string& which);
