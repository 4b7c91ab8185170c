#pragma once
// The texts of ortlan-compare that are its own (the core's messages live in
// the core), in one place.

#include <cstdint>
#include <string>

namespace cli {

inline constexpr char kProgramName[] = "ortlan-compare";
inline constexpr char kVersionLine[] = "ortlan-compare 1.0\n";

inline constexpr char kUsage[] =
    "Usage: ortlan-compare [--method exact|tolerant|neighbourhood] [--luminance N] [--range N]\n"
    "                      [--map OUT.bmp|OUT.png [--map-style plain|three-state]]\n"
    "                      [--masked OUT.bmp|OUT.png] [--ignore MASK.bmp]\n"
    "                      [--json [--json-schema 1|2] [--regions K]]\n"
    "                      [--max-unmatched N] [--min-rate P] [-s|--quiet] FIRST SECOND\n"
    "Try 'ortlan-compare --help' for more information.\n";

inline constexpr char kHelp[] =
    "Usage: ortlan-compare [OPTION]... FIRST SECOND\n"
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
    "follow '=', as in --range=0):\n"
    "  --method METHOD    exact (default): every channel equal;\n"
    "                     tolerant: every channel within the luminance threshold;\n"
    "                     neighbourhood: like tolerant, against the first image's pixel\n"
    "                     at the same place or one of its neighbours within the range\n"
    "  --luminance N      per-channel tolerance, 0 to 255 (default 10)\n"
    "  --range N          neighbourhood radius, 0 to 8 (default 1; 1 to 8 all mean one pixel)\n"
    "  --map OUT          also write the comparison map: white where a pixel matched,\n"
    "                     black where it did not; a PNG file when OUT ends in .png (any\n"
    "                     case), a 24-bit BMP file otherwise\n"
    "  --map-style STYLE  how --map shows it: plain (default, as above) or three-state:\n"
    "                     white where the two pixels are equal, orange RGB(230,159,0)\n"
    "                     where they matched only through the tolerance or a neighbour,\n"
    "                     black where they did not match; orange and the blue below stay\n"
    "                     distinct from each other and from white and black for readers\n"
    "                     with any common colour-vision deficiency\n"
    "  --masked OUT       also write the first image with every unmatched pixel grey;\n"
    "                     PNG or BMP as for --map (a PNG keeps the first image's alpha)\n"
    "  --ignore MASK.bmp  leave out the pixels where MASK.bmp, a 24-bit BMP at least as\n"
    "                     large as the compared area and aligned with it at the top-left\n"
    "                     corner, is black (0,0,0): they count as neither matched nor\n"
    "                     unmatched, the total leaves them out, the report gains an eighth\n"
    "                     line (除外ピクセル数 = N), the map shows them blue RGB(0,114,178)\n"
    "                     and the masked picture as in the first image\n"
    "  --json             print one JSON object instead of the report\n"
    "  --json-schema N    the JSON layout: 2 (default) or 1, as earlier versions printed it\n"
    "  --regions K        how many of the largest regions the JSON lists, 0 to 10000\n"
    "                     (default 10)\n"
    "  --max-unmatched N  pass limit: at most N unmatched pixels\n"
    "  --min-rate P       pass limit: a match rate (cut as the report cuts it) of at least\n"
    "                     P percent, 0 to 100 with at most two decimals (99.5, 99.95)\n"
    "  -s, --quiet        print nothing on standard output\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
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
    "Exit status:\n"
    "  0  every pixel of the compared area matched (ignored ones aside); with\n"
    "     --max-unmatched or --min-rate: the result is within every limit given\n"
    "  1  otherwise\n"
    "  2  trouble: a usage error, a file that cannot be opened or read, a file that is\n"
    "     neither a PNG nor an uncompressed 24-bit BMP (the BMP reader's message is\n"
    "     printed), a PNG the decoder refuses (its reason is printed), an ignore\n"
    "     mask that is cut short or smaller than the compared area, images that cannot\n"
    "     be compared (for example one with no rows or columns), or an output file or\n"
    "     standard output that cannot be written\n";

// An ignore mask whose file ends before its last pixel row.
inline std::string MaskCutShortText(const std::string& path, int64_t pixelsEnd, int64_t fileLength)
{
    return path + ": is cut short: its pixel rows end at byte " + std::to_string(pixelsEnd) + ", the file has " +
           std::to_string(fileLength) + " bytes";
}

// An ignore mask narrower or lower than the compared area.
inline std::string MaskTooSmallText(const std::string& path, int32_t maskWidth, int32_t maskHeight, int32_t width,
                                    int32_t height)
{
    return "cannot compare: the ignore mask " + path + " is " + std::to_string(maskWidth) + " x " +
           std::to_string(maskHeight) + ", smaller than the compared area " + std::to_string(width) + " x " +
           std::to_string(height);
}

} // namespace cli
