/*
 * Turns the arguments into one mode's work and an exit status. run() parses once and dispatches on
 * the kind of command line it gets: batch, merge and approve go to their own functions with both
 * streams, while a single pair is handled here by compare(). Reports go to m_out, and this class's
 * messages to m_err with the program's name in front. Each status except that of a usage error
 * passes through finish(), which replaces it when standard output has failed.
 */
#include "CompareCli.h"

#include <memory>

#include "CliText.h"
#include "JsonReport.h"
#include "PairComparison.h"
#include "PictureOutput.h"
#include "approve/ApproveCli.h"
#include "batch/BatchCli.h"
#include "options/CommandLine.h"
#include "options/HelpText.h"
#include "report/ResultReport.h"

namespace {

// The report with the line ends of a terminal.
std::string withNewlines(const std::string& text)
{
    // Drops each carriage return and keeps the rest, so "a\r\nb" becomes "a\nb".
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

// For std::visit: one lambda a mode.
template <class... Lambdas>
struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};
template <class... Lambdas>
Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

} // namespace

CompareCli::CompareCli(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

int CompareCli::run(const std::vector<std::string>& args)
{
    const CommandLine commandLine = ParseCommandLine(args);
    // std::visit needs a lambda for each alternative, so a new mode without one here does not
    // compile. The lambdas must all return the same type, int.
    return std::visit(
        Overloaded{
            [&](const CommandLineError& error) { return usageError(error.reason); },
            [&](const ShowHelp&) {
                m_out << HelpText();
                return finish(kExitAllMatched);
            },
            [&](const ShowVersion&) {
                m_out << cli::kVersionLine;
                return finish(kExitAllMatched);
            },
            [&](const SingleOptions& options) { return finish(compare(options)); },
            [&](const BatchOptions& options) { return finish(RunBatch(options, m_out, m_err)); },
            [&](const MergeOptions& options) { return finish(RunMerge(options, m_out, m_err)); },
            [&](const ApproveOptions& options) { return finish(RunApprove(options, m_out, m_err)); },
        },
        commandLine);
}

void CompareCli::message(const std::string& text)
{
    m_err << cli::kProgramName << ": " << text << '\n';
}

int CompareCli::compare(const SingleOptions& options)
{
    const PairOutputs& outputs = options.outputs;
    // Held by pointer so that a picture keeps its address however the vector grows. run.observers
    // takes the raw addresses, so the pictures must outlive the pass.
    std::vector<std::unique_ptr<PictureOutput>> pictures;
    if (outputs.mapPath)
        pictures.push_back(std::make_unique<PictureOutput>(*outputs.mapPath, PictureOutput::Kind::Map, outputs.mapStyle));
    if (outputs.maskedPath)
        pictures.push_back(std::make_unique<PictureOutput>(*outputs.maskedPath, PictureOutput::Kind::Masked));
    PairRun run;
    for (const auto& picture : pictures)
        run.observers.push_back(picture.get());
    // The analysis is only for schema 2 of the JSON output; without it the
    // pass does no more than count.
    run.analysis = outputs.json && outputs.jsonSchema >= 2 && !outputs.quiet;
    const PairOutcome outcome = ComparePair(options.comparison, options.first, options.second, run);
    // When the pair could not be compared, no report is printed and finish() is not called on the
    // pictures.
    if (!outcome.compared()) {
        message(PairFailureText(*outcome.failure));
        return kExitTrouble;
    }
    showResult(options, outcome);
    // This is only a message; the exit status is left to PairPasses().
    if (outcome.sizesDiffer() && !options.comparison.allowSizeChange)
        message(SizesDifferText(outcome.first.width, outcome.first.height, outcome.second.width,
                                outcome.second.height));
    // The loop goes on after a failure, so that each picture is finished and each error is told.
    bool written = true;
    for (const auto& picture : pictures) {
        if (const std::string error = picture->finish(); !error.empty()) {
            message(error);
            written = false;
        }
    }
    // A picture that was not written outranks the result: even a full match ends in kExitTrouble,
    // although the report is already out.
    if (!written)
        return kExitTrouble;
    return PairPasses(options.comparison, outcome) ? kExitAllMatched : kExitSomeUnmatched;
}

void CompareCli::showResult(const SingleOptions& options, const PairOutcome& outcome)
{
    const PairOutputs& outputs = options.outputs;
    // Quiet wins over json; only the exit status and the messages on m_err remain.
    if (outputs.quiet)
        return;
    const PassResult& result = outcome.result;
    if (!outputs.json) {
        m_out << withNewlines(options.comparison.ignoresPixels()
                                  ? BuildResultReportIgnoring(result.mapWidth, result.mapHeight, result.matched,
                                                              result.ignored)
                                  : BuildResultReport(result.mapWidth, result.mapHeight, result.matched));
        return;
    }
    m_out << BuildJsonReport(FactsOf(options.comparison, outcome), outputs.jsonSchema);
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
    // The flush comes before the test because buffered text may fail only when it is pushed out.
    // The stream keeps its failed state, so an earlier failed write is seen here too.
    m_out.flush();
    if (m_out)
        return status;
    m_err << cli::kProgramName << ": cannot write to standard output\n";
    return kExitTrouble;
}
