#pragma once
// Whether a pixel lies on an anti-aliased edge: Vyšniauskas's detector
// ("Anti-aliased pixel and intensity slope detector", 2009) as pixelmatch
// applies it, and as its counts show it down to the order of the steps.
//
// A pixel is anti-aliased in an image when, among its eight neighbours
// (fewer at the picture's edge, which counts as one neighbour of the same
// brightness), at most two have its brightness, some are darker and some
// brighter, and the darkest or the brightest of them (the first found,
// column by column from the left, each column from the top) has more than two
// neighbours with exactly its bytes in both images (the edge again counting
// as one). pixelmatch calls a differing pixel anti-aliased when it is so in
// either image, the other image's siblings checked alongside.

#include <cstdint>

#include "perceptual/PixelWindow.h"

namespace perceptual {

// Whether pixel x of the centre row of `image` is anti-aliased, `other`
// being the same window of the other image. `index` is the pixel's
// y * width + x, which places the background of semi-transparent pixels.
// Metric::Brightness(centre, index, withAlpha).delta(other) says how much
// brighter the centre is than a neighbour.
template <class Metric>
bool IsAntialiased(const PixelWindow& image, const PixelWindow& other, int32_t x, int64_t index);

} // namespace perceptual
