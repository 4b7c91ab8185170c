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
    "                      [--masked OUT.bmp|OUT.png] [--ignore MASK.bmp] [--ignore-region X,Y,W,H]...\n"
    "                      [--json [--json-schema 1|2] [--regions K]]\n"
    "                      [--max-unmatched N] [--min-rate P] [--allow-size-change]\n"
    "                      [-s|--quiet] FIRST SECOND\n"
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
    "a time, so pictures of any size compare in a few MiB of memory. Rows that neither\n"
    "file holds (a BMP that ends early, or holds only its headers) read as black in\n"
    "both and are equal: they are counted without being read, so files claiming\n"
    "millions of rows they do not hold are compared at once. Two images of different\n"
    "sizes differ, whatever that area holds (--allow-size-change aside): a line on\n"
    "standard error gives both sizes, e.g. \"sizes differ: 1024x768 against 1024x800\".\n"
    "\n"
    "Each image is an uncompressed 24-bit BMP or a PNG, told apart by the file's first\n"
    "bytes, not its name. PNG: 8-bit grey, grey and alpha, RGB, RGBA and palette images\n"
    "(and grey or palette of 1, 2 or 4 bits), transparency (tRNS) included; 16-bit PNGs\n"
    "are refused rather than cut to 8 bits. An interlaced PNG is decoded whole (at most\n"
    "256 MiB of pixels), any other row by row. When either image has alpha, alpha is\n"
    "compared as a fourth channel, the thresholds applying to it as to the others; an\n"
    "image without alpha has 255 there. A PNG that is corrupt (a critical chunk's CRC\n"
    "or the image data's Adler-32 wrong), cut short (no IEND chunk), or whose size\n"
    "cannot be decoded or is more than its file can hold, is trouble (exit 2) with the\n"
    "decoder's reason.\n"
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
    "  ignored                 0: the pixels the ignore mask and regions left out\n"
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
    "  sizesDiffer             false: the two images differ in width or height\n"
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
    "\"second\" with the lone file's \"path\" (and its \"width\" and \"height\" when its\n"
    "headers can be read).\n"
    "An entry that is \"differ\", \"missing\" or \"new\" has \"files\" before them: the \"bytes\"\n"
    "and \"sha256\" of its \"first\" and \"second\" file, which --approve checks. A pair\n"
    "within --max-unmatched and --min-rate is \"matched\"; one whose sizes differ is\n"
    "\"differ\" unless --allow-size-change. A file that cannot be read or compared, a\n"
    "folder that cannot be read (and every picture of the other side under it), a\n"
    "symbolic link that leads back into its own folder or never ends, a file that\n"
    "vanishes: each is an \"error\" entry. A one-line summary goes to standard error.\n"
    "File names are data: JSON, XML and HTML escape them, bytes that are not UTF-8\n"
    "showing as U+FFFD.\n"
    "With --shard, a record of the shard comes before the entries, on a line of its\n"
    "own: {\"record\":\"shard\",\"shard\":K,\"shards\":N,\"entries\":...,\"listDigest\":\n"
    "...,\"skipped\":...,\"ignore\":...,\"options\":{...}}: the entries of the whole\n"
    "list and the SHA-256 of their paths, the files skipped, the comparison options.\n"
    "It has \"record\" and neither \"path\" nor \"status\": a reader of entries skips\n"
    "the lines that have \"record\".\n";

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
    "  0  every pixel of the compared area matched (ignored ones aside) and the two\n"
    "     sizes are the same; with --max-unmatched or --min-rate: the result is within\n"
    "     every limit given and the sizes are the same (or --allow-size-change)\n"
    "  1  otherwise\n"
    "  2  trouble: a usage error, a file that cannot be opened or read, a file that is\n"
    "     not a PNG nor an uncompressed 24-bit BMP (\"neither a PNG nor a BMP file\" or\n"
    "     the BMP reader's message is printed), a PNG the decoder refuses (its reason\n"
    "     is printed), an ignore mask that cannot be read, is cut short or is smaller\n"
    "     than the compared area, images that cannot be compared (for example one with\n"
    "     no rows or columns), or an output file or standard output that cannot be\n"
    "     written\n"
    "  130, 143, 129  interrupted by SIGINT (Ctrl-C), SIGTERM or SIGHUP: the files and\n"
    "     folders written under temporary names are removed first\n"
    "With --batch or --merge: 0 every entry matched; 1 some entry differs or is missing\n"
    "or new; 2 some entry is an error, an output could not be written, or --merge was\n"
    "not given shards 1..N of one run.\n"
    "With --approve: 0 done (or nothing to do); 2 refused, or a file could not be\n"
    "written.\n";

} // namespace cli
