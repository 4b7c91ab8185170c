#include "CompareCli.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "CliText.h"
#include "JsonReport.h"
#include "PictureOutput.h"
#include "analysis/PassAnalysis.h"
#include "bmp/BmpReader.h"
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

// Why a file was not read, as the terminal says it after the file's name;
// empty for a read error, which has a sentence of its own.
std::string refusalText(const DecodeFailure& failure)
{
    switch (failure.error) {
    case DecodeError::CannotOpen: return std::strerror(failure.osError);
    case DecodeError::Folder: return "is a folder, not a file";
    case DecodeError::NotRegularFile: return "is not a regular file";
    case DecodeError::ReadError: return {};
    default: return DecodeErrorMessage(failure.error);
    }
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

// The file opened and its headers checked, or nothing once the reason has
// been said.
std::optional<BmpRowSource> CompareCli::open(const std::string& path)
{
    auto source = BmpRowSource::Open(path);
    if (source)
        return std::move(*source);
    if (source.error().error == DecodeError::ReadError)
        message(FileReadErrorText(path));
    else
        message(path + ": " + refusalText(source.error()));
    return std::nullopt;
}

// The ignore mask: read by the same reader, with the same messages, and
// refused when the file ends before its last pixel row (the missing rows
// would read as black and quietly leave their pixels out).
std::optional<BmpRowSource> CompareCli::openMask(const std::string& path)
{
    std::optional<BmpRowSource> mask = open(path);
    if (mask && mask->fileLength() < mask->pixelsEnd()) {
        message(cli::MaskCutShortText(path, mask->pixelsEnd(), mask->fileLength()));
        return std::nullopt;
    }
    return mask;
}

int CompareCli::compare()
{
    std::optional<BmpRowSource> first = open(m_options.first);
    if (!first)
        return kExitTrouble;
    std::optional<BmpRowSource> second = open(m_options.second);
    if (!second)
        return kExitTrouble;
    std::optional<BmpRowSource> mask;
    if (m_options.ignorePath && !(mask = openMask(*m_options.ignorePath)))
        return kExitTrouble;
    const Inputs inputs{*first, *second, mask ? &*mask : nullptr};

    std::vector<std::unique_ptr<PictureOutput>> pictures;
    if (m_options.mapPath)
        pictures.push_back(
            std::make_unique<PictureOutput>(*m_options.mapPath, PictureOutput::Kind::Map, m_options.mapStyle));
    if (m_options.maskedPath)
        pictures.push_back(std::make_unique<PictureOutput>(*m_options.maskedPath, PictureOutput::Kind::Masked));
    std::vector<PassObserver*> observers;
    for (const auto& picture : pictures)
        observers.push_back(picture.get());

    PassOptions options;
    options.settings = CompareSettings{m_options.method, m_options.luminance, m_options.range};
    // The analysis is only for schema 2 of the JSON output; without it the
    // pass does no more than count.
    std::unique_ptr<PassAnalysis> analysis;
    if (m_options.json && m_options.jsonSchema >= 2 && !m_options.quiet) {
        analysis = std::make_unique<PassAnalysis>(options.settings, m_options.regions);
        observers.push_back(analysis.get());
    }
    const auto result = RunComparePass(*first, *second, options, observers, inputs.mask);
    if (!result) {
        explain(result.error(), inputs);
        return kExitTrouble;
    }
    showResult(*result, inputs, analysis ? analysis->result() : PassAnalysisResult{});
    bool written = true;
    for (const auto& picture : pictures) {
        if (const std::string error = picture->finish(); !error.empty()) {
            message(error);
            written = false;
        }
    }
    if (!written)
        return kExitTrouble;
    return exitStatus(*result);
}

// Without pass limits: whether every compared pixel matched. With them:
// whether the result is within every limit given.
int CompareCli::exitStatus(const PassResult& result) const
{
    const int64_t unmatched = result.total() - result.matched;
    bool within = unmatched == 0;
    if (m_options.maxUnmatched || m_options.minRateHundredths) {
        within = !m_options.maxUnmatched || unmatched <= *m_options.maxUnmatched;
        if (m_options.minRateHundredths)
            within = within && MatchRateHundredths(result.matched, result.total()) >= *m_options.minRateHundredths;
    }
    return within ? kExitAllMatched : kExitSomeUnmatched;
}

void CompareCli::explain(const PassFailure& failure, const Inputs& inputs)
{
    const std::string& path = failure.image == 1   ? m_options.first
                              : failure.image == 2 ? m_options.second
                                                   : *m_options.ignorePath;
    const RowSource& image = failure.image == 1 ? inputs.first : inputs.second;
    switch (failure.kind) {
    case PassFailure::Kind::ReadError:
        message(FileReadErrorText(path));
        return;
    case PassFailure::Kind::NoRowsOrColumns:
        message("cannot compare: " + path + " has no rows or columns (width " + std::to_string(image.width()) +
                ", height " + std::to_string(image.height()) + ")");
        return;
    case PassFailure::Kind::NoMemory:
        message("cannot compare: there is no memory for the comparison map");
        return;
    case PassFailure::Kind::MaskTooSmall:
        message(cli::MaskTooSmallText(path, inputs.mask->width(), inputs.mask->height(),
                                      std::min(inputs.first.width(), inputs.second.width()),
                                      std::min(inputs.first.height(), inputs.second.height())));
        return;
    }
}

void CompareCli::showResult(const PassResult& result, const Inputs& inputs, const PassAnalysisResult& analysis)
{
    if (m_options.quiet)
        return;
    const int64_t matched = result.matched;
    const int64_t ignored = result.ignored;
    if (!m_options.json) {
        m_out << withNewlines(m_options.ignorePath
                                  ? BuildResultReportIgnoring(result.mapWidth, result.mapHeight, matched, ignored)
                                  : BuildResultReport(result.mapWidth, result.mapHeight, matched));
        return;
    }
    ComparisonFacts facts;
    facts.first = ImageFacts{m_options.first, inputs.first.width(), inputs.first.height()};
    facts.second = ImageFacts{m_options.second, inputs.second.width(), inputs.second.height()};
    facts.mapWidth = result.mapWidth;
    facts.mapHeight = result.mapHeight;
    facts.matched = matched;
    facts.ignored = ignored;
    facts.method = m_options.method;
    facts.luminance = m_options.luminance;
    facts.range = m_options.range;
    facts.analysis = analysis;
    m_out << BuildJsonReport(facts, m_options.jsonSchema);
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
