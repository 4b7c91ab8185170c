/*
 * Keeps one process-wide count that callers advance and read back.
 */
#include "view/OffscreenCache.h"

namespace {

uint64_t generation = 0;

} // namespace

uint64_t PictureGeneration()
{
    return generation;
}

void AdvancePictureGeneration()
{
    ++generation;
}
