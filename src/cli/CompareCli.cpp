#include "CompareCli.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "CliText.h"
#include "JsonReport.h"
#include "PairComparison.h"
#include "PictureOutput.h"
#include "batch/BatchCli.h"
#include "report/ResultReport.h"

namespace {

// The report with the line ends of a terminal.
std::string withNewlines(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

} // namespace

CompareCli::CompareCli(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

int CompareCli::run(const std::vector<std::string>& args)
{
    const ParsedCommandLine parsed = ParseCommandLine(args);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
        m_out << cli::kHelp;
        return finish(kExitAllMatched);
    case ParsedCommandLine::Action::Version:
        m_out << cli::kVersionLine;
        return finish(kExitAllMatched);
    case ParsedCommandLine::Action::UsageError:
        return usageError(parsed.error);
    case ParsedCommandLine::Action::Batch:
        return finish(RunBatch(parsed.options, m_out, m_err));
    case ParsedCommandLine::Action::Merge:
        return finish(RunMerge(parsed.options, m_out, m_err));
    case ParsedCommandLine::Action::Compare:
        break;
    }
    m_options = parsed.options;
    return finish(compare());
}

void CompareCli::message(const std::string& text)
{
    m_err << cli::kProgramName << ": " << text << '\n';
}

int CompareCli::compare()
{
    std::vector<std::unique_ptr<PictureOutput>> pictures;
    if (m_options.mapPath)
        pictures.push_back(
            std::make_unique<PictureOutput>(*m_options.mapPath, PictureOutput::Kind::Map, m_options.mapStyle));
    if (m_options.maskedPath)
        pictures.push_back(std::make_unique<PictureOutput>(*m_options.maskedPath, PictureOutput::Kind::Masked));
    PairRun run;
    for (const auto& picture : pictures)
        run.observers.push_back(picture.get());
    // The analysis is only for schema 2 of the JSON output; without it the
    // pass does no more than count.
    run.analysis = m_options.json && m_options.jsonSchema >= 2 && !m_options.quiet;
    const PairOutcome outcome = ComparePair(m_options, m_options.first, m_options.second, run);
    if (!outcome.compared()) {
        message(outcome.failure);
        return kExitTrouble;
    }
    showResult(outcome);
    bool written = true;
    for (const auto& picture : pictures) {
        if (const std::string error = picture->finish(); !error.empty()) {
            message(error);
            written = false;
        }
    }
    if (!written)
        return kExitTrouble;
    return PairPasses(m_options, outcome.result) ? kExitAllMatched : kExitSomeUnmatched;
}

void CompareCli::showResult(const PairOutcome& outcome)
{
    if (m_options.quiet)
        return;
    const PassResult& result = outcome.result;
    if (!m_options.json) {
        m_out << withNewlines(m_options.ignorePath ? BuildResultReportIgnoring(result.mapWidth, result.mapHeight,
                                                                               result.matched, result.ignored)
                                                   : BuildResultReport(result.mapWidth, result.mapHeight, result.matched));
        return;
    }
    m_out << BuildJsonReport(FactsOf(m_options, outcome), m_options.jsonSchema);
}

int CompareCli::usageError(const std::string& error)
{
    m_err << cli::kProgramName << ": " << error << '\n' << cli::kUsage;
    return kExitTrouble;
}

// Standard output that cannot take the text (a full disk, a closed pipe) is
// trouble too.
int CompareCli::finish(int status)
{
    m_out.flush();
    if (m_out)
        return status;
    m_err << cli::kProgramName << ": cannot write to standard output\n";
    return kExitTrouble;
}
