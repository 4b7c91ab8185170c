#pragma once
// ortlan-compare: loads two BMP files into the image store through the
// document, runs one of its compare commands, prints the report (or JSON) and
// writes the requested pictures. The exit status says how it went.

#include <ostream>
#include <string>
#include <vector>

#include "CompareOptions.h"

class COrtlanDoc;
class TerminalPlatform;

// Exit statuses.
inline constexpr int kExitAllMatched = 0;
inline constexpr int kExitSomeUnmatched = 1;
inline constexpr int kExitTrouble = 2;

class CompareCli {
public:
    CompareCli(std::ostream& out, std::ostream& err);

    // Runs with the arguments after the program's name; returns the exit status.
    int run(const std::vector<std::string>& args);

private:
    int compare();
    bool load(COrtlanDoc& doc, TerminalPlatform& platform, int slot, const std::string& path);
    void runCompareCommand(COrtlanDoc& doc);
    void explainRefusal();
    void showResult();
    bool writePictures();
    bool writePicture(const std::string& path, bool masked);
    int usageError(const std::string& error);
    int finish(int status);

    std::ostream& m_out;
    std::ostream& m_err;
    CompareOptions m_options;
};
