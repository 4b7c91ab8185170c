#pragma once
// Writes a rendered picture as an uncompressed 24-bit bottom-up BMP file.
//
// The picture is never held whole: the renderer paints into a one-row target
// and each row is converted to blue, green, red bytes and written at its place
// in the file as soon as the renderer moves on to the next row. The file is
// built under a temporary name in the destination folder, synced, and renamed
// into place only when every write succeeded, so a failure leaves neither a
// partial file nor the temporary behind, and an existing file at the
// destination is replaced whole or not at all.

#include <functional>
#include <string>

#include "render/PixelTarget.h"

// Paints width x height pixels into the target it is given.
using RenderFunction = std::function<void(PixelTarget&)>;

// Writes the picture `render` paints to `path`. Returns an empty string on
// success, otherwise a sentence saying what failed (naming the path).
std::string WriteBmpFile(const std::string& path, int width, int height, const RenderFunction& render);
