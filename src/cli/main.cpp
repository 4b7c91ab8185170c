// ortlan-compare: compares two pictures, or two folders of them, from the
// command line.

#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>

#include "CompareCli.h"
#include "TemporaryPaths.h"

int main(int argc, char** argv)
{
    // A folder comparison decodes picture after picture into buffers of the
    // same few sizes. Left to its defaults, the allocator hands each large
    // buffer back to the system when it is freed and takes fresh pages for
    // the next, and the first touch of every page costs more than decoding
    // into it. Keeping freed memory for reuse removes that; the peak stays
    // what the largest comparison needs.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    RemoveTemporariesOnInterruption();
    return CompareCli(std::cout, std::cerr).run(std::vector<std::string>(argv + 1, argv + argc));
}
