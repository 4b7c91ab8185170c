#pragma once
// The engine object: each compare command builds one on its stack and calls
// one of its three operations with the first image, the second image and the
// map. Each returns 1 when the map was written and 0 when the comparison was
// refused, with every map byte left as it was. The object holds nothing.

#include "engine/ImageDesc.h"

class COrtlanDocIP {
public:
    // Exact comparison.
    int CompareExact(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map);
    // Tolerant comparison with ImageStore.luminanceThreshold as it is now.
    int CompareTolerant(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map);
    // Neighbourhood comparison with ImageStore.luminanceThreshold and
    // ImageStore.rangeThreshold as they are now.
    int CompareNeighbourhood(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map);
};
