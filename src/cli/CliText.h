#pragma once
// The program's name, version line, usage and the prose of its help. Its
// other texts live once each beside what they are about: the options' help
// lines and value refusals in options/, the modes' rules in CommandLine.cpp,
// a pair's failures in PairFailure.cpp, a file's in AtomicFile.cpp (the
// core's messages live in the core).

#include "base/Version.h"

namespace cli {

inline constexpr char kProgramName[] = "ortlan-compare";
inline constexpr char kVersionLine[] = "ortlan-compare " ORTLAN_VERSION "\n";

inline constexpr char kUsage[] =
    "Usage: ortlan-compare [--method exact|tolerant|neighbourhood] [--luminance N] [--range N]\n"
    "                      [--map OUT.bmp|OUT.png [--map-style plain|three-state]]\n"
    "                      [--masked OUT.bmp|OUT.png] [--ignore MASK.bmp]\n"
    "                      [--json [--json-schema 1|2] [--regions K]]\n"
    "                      [--max-unmatched N] [--min-rate P] [-s|--quiet] FIRST SECOND\n"
    "       ortlan-compare --batch [-j N] [--shard K/N] [--junit FILE] [--report DIR]\n"
    "                      [comparison options] EXPECTED_DIR ACTUAL_DIR\n"
    "       ortlan-compare --merge [--junit FILE] [--report DIR] [-s] SHARD...\n"
    "       ortlan-compare --approve [--only GLOB]... [--dry-run] [--approve-missing] [-s]\n"
    "                      RESULTS EXPECTED_DIR ACTUAL_DIR\n"
    "Try 'ortlan-compare --help' for more information.\n";

// The help: this, the options of the comparison (OptionHelpLines), the middle,
// the options of the folders, the folders' prose, the options of approving,
// the end.
inline constexpr char kHelpIntro[] =
    "Usage: ortlan-compare [OPTION]... FIRST SECOND\n"
    "       ortlan-compare --batch [OPTION]... EXPECTED_DIR ACTUAL_DIR\n"
    "       ortlan-compare --merge [OPTION]... SHARD...\n"
    "       ortlan-compare --approve [OPTION]... RESULTS EXPECTED_DIR ACTUAL_DIR\n"
    "Compares two images pixel by pixel over the area they share (aligned at their\n"
    "top-left corners) and prints the result report. The images are read a few rows at\n"
    "a time, so pictures of any size compare in a few MiB of memory.\n"
    "\n"
    "Each image is an uncompressed 24-bit BMP or a PNG, told apart by the file's first\n"
    "bytes, not its name. PNG: 8-bit grey, grey and alpha, RGB, RGBA and palette images\n"
    "(and grey or palette of 1, 2 or 4 bits), transparency (tRNS) included; 16-bit PNGs\n"
    "are refused rather than cut to 8 bits. An interlaced PNG is decoded whole (at most\n"
    "256 MiB of pixels), any other row by row. When either image has alpha, alpha is\n"
    "compared as a fourth channel, the thresholds applying to it as to the others; an\n"
    "image without alpha has 255 there. A PNG that is corrupt or cut short, or whose\n"
    "size cannot be decoded, is trouble (exit 2) with the decoder's reason.\n"
    "\n"
    "Options (before or after the file names; '--' ends the options; a value may also\n"
    "follow '=', as in --range=0):\n";

inline constexpr char kHelpMiddle[] =
    "\n"
    "The report gives the width and height of the compared area, the total, matched\n"
    "and unmatched pixel counts and the match rate in percent, cut to hundredths (0.00\n"
    "when every pixel is ignored).\n"
    "\n"
    "The JSON object, on one line; its fields, each with an example:\n"
    "  schemaVersion           2\n"
    "  first, second           {\"path\":\"a.bmp\",\"width\":640,\"height\":480}\n"
    "  map                     {\"width\":640,\"height\":480}: the compared area\n"
    "  total                   307200: the pixels compared (ignored ones left out)\n"
    "  matched, unmatched      300000, 7200\n"
    "  matchRate               97.65: the report's rate, cut, not rounded\n"
    "  method                  \"tolerant\"\n"
    "  luminanceThreshold      10 (null for exact)\n"
    "  rangeThreshold          1 (null unless neighbourhood)\n"
    "Schema 1 ends there. Schema 2 adds:\n"
    "  ignored                 0: the pixels the ignore mask left out\n"
    "  firstUnmatched          {\"x\":12,\"y\":3}: the first unmatched pixel, top row first,\n"
    "                          left to right (y = 0 the top row); null when none\n"
    "  regions                 {\"count\":2,\"largest\":[{\"x\":12,\"y\":3,\"width\":4,\n"
    "                          \"height\":2,\"pixels\":7},...]}: the unmatched pixels joined\n"
    "                          through their eight neighbours, each with its bounding box\n"
    "                          and pixel count; the --regions largest, most pixels first,\n"
    "                          ties by y, then x\n"
    "  toleranceCurve          [7200,5130,...,0]: 256 numbers, entry T the pixels that\n"
    "                          would be unmatched at luminance threshold T with this method\n"
    "                          and range\n"
    "  smallestPassingLuminance  3: the smallest T whose entry is 0 (null if none is)\n"
    "  matchedAtPlace          299100: for the neighbourhood method the matches at the\n"
    "                          pixel's own place (null for the others)\n"
    "  matchedViaNeighbour     900: the matches that needed a neighbour; with\n"
    "                          matchedAtPlace it makes matched (null unless neighbourhood)\n"
    "\n"
    "Output images are of the compared area's size: 24-bit BMP files, or PNG files\n"
    "(fast compression) for names ending in .png. Each is written under a temporary\n"
    "name in its folder and renamed into place when complete, so a failure leaves no\n"
    "partial file.\n"
    "\n"
    "Folders of pairs:\n";

inline constexpr char kHelpFolders[] =
    "\n"
    "With --batch or --merge, standard output has one JSON object a line per entry, in\n"
    "the order of the paths (byte by byte) whatever -j: \"path\" (relative, '/' between\n"
    "folders), \"status\" (matched, differ, missing, new or error), \"message\" (why, for\n"
    "an error), \"pictures\" (with --report: the report's folder of the entry's\n"
    "pictures), then the fields of --json above for a compared pair, or \"first\" or\n"
    "\"second\" with the lone file's \"path\" (and with --report its \"width\" and \"height\").\n"
    "An entry that is \"differ\", \"missing\" or \"new\" has \"files\" before them: the \"bytes\"\n"
    "and \"sha256\" of its \"first\" and \"second\" file, which --approve checks. A pair\n"
    "within --max-unmatched and --min-rate is \"matched\". A file that cannot be read or\n"
    "compared, a folder that cannot be read (and every picture of the other side under\n"
    "it), a symbolic link that leads back into its own folder or never ends, a file\n"
    "that vanishes: each is an \"error\" entry. A one-line summary goes to standard\n"
    "error. File names are data: JSON, XML and HTML escape them, bytes that are not\n"
    "UTF-8 showing as U+FFFD.\n";

inline constexpr char kHelpApproving[] =
    "\n"
    "With --report, the report's table leads to a full-size view of every entry that\n"
    "has pictures (its View button, or a thumbnail, with the page's script on): the two\n"
    "pictures side by side (2-up), one over the other with a divider to drag (swipe),\n"
    "the second over the first at any opacity (blend), one then the other in the same\n"
    "place (flip), or the three-state map over a faded first picture with the largest\n"
    "regions boxed (difference); zoom to fit, 1:1 or powers of two up to 16x, pixels\n"
    "square and never smoothed; pan by dragging or with the arrow keys. Keys: 1 to 5\n"
    "the modes, Space flip, + and - zoom, 0 1:1, F fit, N and P the next and previous\n"
    "entry, Escape back to the table where it was. It shows the path, the status, both\n"
    "sizes, the counts, the method and its thresholds, and the command below that\n"
    "approves the entry, with a button to copy it.\n"
    "\n"
    "Approving:\n";

inline constexpr char kHelpEnd[] =
    "\n"
    "--approve refuses, changing nothing (exit 2), when a file changed since the run\n"
    "(the run records the size and SHA-256 of the files of every \"differ\", \"missing\"\n"
    "and \"new\" entry), when RESULTS are of other folders, or when an entry's path\n"
    "would leave EXPECTED_DIR (\"..\", an absolute path, a symbolic link out). The next\n"
    "--batch run then matches for every entry approved.\n"
    "\n"
    "Exit status:\n"
    "  0  every pixel of the compared area matched (ignored ones aside); with\n"
    "     --max-unmatched or --min-rate: the result is within every limit given\n"
    "  1  otherwise\n"
    "  2  trouble: a usage error, a file that cannot be opened or read, a file that is\n"
    "     neither a PNG nor an uncompressed 24-bit BMP (the BMP reader's message is\n"
    "     printed), a PNG the decoder refuses (its reason is printed), an ignore\n"
    "     mask that is cut short or smaller than the compared area, images that cannot\n"
    "     be compared (for example one with no rows or columns), or an output file or\n"
    "     standard output that cannot be written\n"
    "With --batch or --merge: 0 every entry matched; 1 some entry differs or is missing\n"
    "or new; 2 some entry is an error, or an output could not be written.\n"
    "With --approve: 0 done (or nothing to do); 2 refused, or a file could not be\n"
    "written.\n";

} // namespace cli
