#pragma once
// The precondition every comparison shares.

#include "engine/CompareCores.h"
#include "engine/ImageDesc.h"

// Returns kCoreCompared when the first image, the second image and the map
// can be compared and kCoreRefused when they cannot; no other value. first.pixels is not looked
// at: each core tests it on its own before calling this.
int CheckCompareImages(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map);
