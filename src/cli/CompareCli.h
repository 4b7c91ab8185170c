#pragma once
// ortlan-compare: streams two picture files (BMP or PNG) through the
// comparison, prints the report (or JSON) and writes the requested pictures
// as it goes; or compares two folders of them (--batch), merges the results
// of shards (--merge), or takes a run's changes as the new expected pictures
// (--approve). The exit status says how it went.

#include <ostream>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "options/Options.h"

struct PairOutcome;

class CompareCli {
public:
    CompareCli(std::ostream& out, std::ostream& err);

    // Runs with the arguments after the program's name; returns the exit status.
    int run(const std::vector<std::string>& args);

private:
    int compare(const SingleOptions& options);
    void showResult(const SingleOptions& options, const PairOutcome& outcome);
    void message(const std::string& text);
    int usageError(const std::string& error);
    int finish(int status);

    std::ostream& m_out;
    std::ostream& m_err;
};
