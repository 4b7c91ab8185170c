#pragma once
// The command line of ortlan-compare, parsed.

#include <optional>
#include <string>
#include <vector>

#include "engine/CompareSettings.h"

// The method's name on the command line and in the JSON output.
const char* MethodName(CompareMethod method);

struct CompareOptions {
    CompareMethod method = CompareMethod::Exact;
    int luminance = 10; // 0 to 255, as the settings dialog accepts
    int range = 1;      // 0 to 8
    std::optional<std::string> mapPath;
    std::optional<std::string> maskedPath;
    bool json = false;
    bool quiet = false;
    std::string first;
    std::string second;
};

struct ParsedCommandLine {
    enum class Action { Compare, Help, Version, UsageError };
    Action action = Action::UsageError;
    CompareOptions options;
    std::string error; // for UsageError: what is wrong, one line
};

// Parses the arguments after the program's name. Options may stand before,
// between or after the two file names; "--" ends the options. An option's
// value is the next argument, or follows "=" in the same one.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);
