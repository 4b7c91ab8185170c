#pragma once
// The texts of ortlan-compare that are its own (the core's messages live in
// the core), in one place.

namespace cli {

inline constexpr char kProgramName[] = "ortlan-compare";
inline constexpr char kVersionLine[] = "ortlan-compare 1.0\n";

inline constexpr char kUsage[] =
    "Usage: ortlan-compare [--method exact|tolerant|neighbourhood] [--luminance N] [--range N]\n"
    "                      [--map OUT.bmp] [--masked OUT.bmp] [--json] [-s|--quiet] FIRST.bmp SECOND.bmp\n"
    "Try 'ortlan-compare --help' for more information.\n";

inline constexpr char kHelp[] =
    "Usage: ortlan-compare [OPTION]... FIRST.bmp SECOND.bmp\n"
    "Compares two uncompressed 24-bit BMP images pixel by pixel over the area they share\n"
    "(aligned at their top-left corners) and prints the result report. The images are\n"
    "read a few rows at a time, so pictures of any size compare in a few MiB of memory.\n"
    "\n"
    "Options (before or after the file names; '--' ends the options; a value may also\n"
    "follow '=', as in --range=0):\n"
    "  --method METHOD    exact (default): every channel equal;\n"
    "                     tolerant: every channel within the luminance threshold;\n"
    "                     neighbourhood: like tolerant, against the first image's pixel\n"
    "                     at the same place or one of its neighbours within the range\n"
    "  --luminance N      per-channel tolerance, 0 to 255 (default 10)\n"
    "  --range N          neighbourhood radius, 0 to 8 (default 1; 1 to 8 all mean one pixel)\n"
    "  --map OUT.bmp      also write the comparison map: white where a pixel matched,\n"
    "                     black where it did not\n"
    "  --masked OUT.bmp   also write the first image with every unmatched pixel grey\n"
    "  --json             print one JSON object instead of the report\n"
    "  -s, --quiet        print nothing on standard output\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "\n"
    "The report gives the width and height of the compared area, the total, matched\n"
    "and unmatched pixel counts and the match rate in percent, cut to hundredths.\n"
    "\n"
    "The JSON object holds: schemaVersion (1); first and second, each with path, width\n"
    "and height; map with width and height; total, matched and unmatched; matchRate,\n"
    "the report's rate as a number with two decimals (cut, not rounded); method;\n"
    "luminanceThreshold (null for exact) and rangeThreshold (null unless neighbourhood).\n"
    "\n"
    "Output images are 24-bit BMP files of the compared area's size. Each is written\n"
    "under a temporary name in its folder and renamed into place when complete, so a\n"
    "failure leaves no partial file.\n"
    "\n"
    "Exit status:\n"
    "  0  every pixel of the compared area matched\n"
    "  1  some pixels did not match\n"
    "  2  trouble: a usage error, a file that cannot be opened or read, a file that is\n"
    "     not an uncompressed 24-bit BMP (the reader's message is printed), images that\n"
    "     cannot be compared (for example one with no rows or columns), or an output\n"
    "     file or standard output that cannot be written\n";

} // namespace cli
