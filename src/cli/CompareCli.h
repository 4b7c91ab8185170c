#pragma once
// ortlan-compare: streams two BMP files through the comparison, prints the
// report (or JSON) and writes the requested pictures as it goes. The exit
// status says how it went.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CompareOptions.h"
#include "stream/ComparePass.h"
#include "stream/RowSource.h"

// Exit statuses.
inline constexpr int kExitAllMatched = 0;
inline constexpr int kExitSomeUnmatched = 1;
inline constexpr int kExitTrouble = 2;

struct PassAnalysisResult;

class CompareCli {
public:
    CompareCli(std::ostream& out, std::ostream& err);

    // Runs with the arguments after the program's name; returns the exit status.
    int run(const std::vector<std::string>& args);

private:
    // The pictures read: the two compared, and the ignore mask if given.
    struct Inputs {
        const RowSource& first;
        const RowSource& second;
        RowSource* mask;
    };

    int compare();
    std::optional<BmpRowSource> open(const std::string& path);
    std::optional<BmpRowSource> openMask(const std::string& path);
    void explain(const PassFailure& failure, const Inputs& inputs);
    void showResult(const PassResult& result, const Inputs& inputs, const PassAnalysisResult& analysis);
    int exitStatus(const PassResult& result) const;
    void message(const std::string& text);
    int usageError(const std::string& error);
    int finish(int status);

    std::ostream& m_out;
    std::ostream& m_err;
    CompareOptions m_options;
};
