#include "PairComparison.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "CliText.h"
#include "bmp/BmpReader.h"
#include "report/ResultReport.h"
#include "stream/PictureSource.h"

namespace {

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

std::string refusal(const std::string& path, const DecodeFailure& failure)
{
    if (failure.error == DecodeError::ReadError)
        return FileReadErrorText(path);
    return path + ": " + refusalText(failure);
}

class Pair {
public:
    Pair(const CompareOptions& options, const std::string& first, const std::string& second)
        : m_options(options)
    {
        m_outcome.first.path = first;
        m_outcome.second.path = second;
    }

    PairOutcome run(const PairRun& run)
    {
        if (!open())
            return std::move(m_outcome);
        PassOptions pass;
        pass.settings = CompareSettings{m_options.method, m_options.luminance, m_options.range};
        pass.workers = run.workers;
        std::vector<PassObserver*> observers = run.observers;
        std::unique_ptr<PassAnalysis> analysis;
        if (run.analysis) {
            analysis = std::make_unique<PassAnalysis>(pass.settings, m_options.regions);
            observers.push_back(analysis.get());
        }
        const auto result = RunComparePass(*m_first, *m_second, pass, observers, m_mask ? &*m_mask : nullptr);
        if (!result) {
            explain(result.error());
            return std::move(m_outcome);
        }
        m_outcome.result = *result;
        if (analysis)
            m_outcome.analysis = analysis->result();
        return std::move(m_outcome);
    }

private:
    bool open()
    {
        m_first = openPicture(m_outcome.first.path);
        if (!m_first)
            return false;
        m_second = openPicture(m_outcome.second.path);
        if (!m_second)
            return false;
        MatchPixelSizes(m_first, m_second);
        m_outcome.hasAlpha = m_first->bytesPerPixel() == 4;
        m_outcome.first.width = m_first->width();
        m_outcome.first.height = m_first->height();
        m_outcome.second.width = m_second->width();
        m_outcome.second.height = m_second->height();
        return !m_options.ignorePath || openMask(*m_options.ignorePath);
    }

    std::unique_ptr<RowSource> openPicture(const std::string& path)
    {
        auto source = OpenPicture(path);
        if (source)
            return std::move(*source);
        const PictureFailure& failure = source.error();
        m_outcome.failure = failure.reason.empty() ? refusal(path, failure.decode) : path + ": " + failure.reason;
        return nullptr;
    }

    // The ignore mask: read by the BMP reader, with its messages, and refused
    // when the file ends before its last pixel row (the missing rows would
    // read as black and quietly leave their pixels out).
    bool openMask(const std::string& path)
    {
        auto mask = BmpRowSource::Open(path);
        if (!mask) {
            m_outcome.failure = refusal(path, mask.error());
            return false;
        }
        if (mask->fileLength() < mask->pixelsEnd()) {
            m_outcome.failure = cli::MaskCutShortText(path, mask->pixelsEnd(), mask->fileLength());
            return false;
        }
        m_mask = std::move(*mask);
        return true;
    }

    void explain(const PassFailure& failure)
    {
        const std::string& path = failure.image == 1   ? m_outcome.first.path
                                  : failure.image == 2 ? m_outcome.second.path
                                                       : *m_options.ignorePath;
        const RowSource* image = failure.image == 1 ? m_first.get() : failure.image == 2 ? m_second.get() : nullptr;
        switch (failure.kind) {
        case PassFailure::Kind::ReadError: {
            const std::string text = image != nullptr ? image->readFailureText(failure.osError) : std::string();
            m_outcome.failure = text.empty() ? FileReadErrorText(path) : path + ": " + text;
            return;
        }
        case PassFailure::Kind::NoRowsOrColumns:
            m_outcome.failure = "cannot compare: " + path + " has no rows or columns (width " +
                                std::to_string(image->width()) + ", height " + std::to_string(image->height()) + ")";
            return;
        case PassFailure::Kind::NoMemory:
            m_outcome.failure = "cannot compare: there is no memory for the comparison map";
            return;
        case PassFailure::Kind::MaskTooSmall:
            m_outcome.failure =
                cli::MaskTooSmallText(path, m_mask->width(), m_mask->height(),
                                      std::min(m_first->width(), m_second->width()),
                                      std::min(m_first->height(), m_second->height()));
            return;
        }
    }

    const CompareOptions& m_options;
    PairOutcome m_outcome;
    std::unique_ptr<RowSource> m_first;
    std::unique_ptr<RowSource> m_second;
    std::optional<BmpRowSource> m_mask;
};

} // namespace

PairOutcome ComparePair(const CompareOptions& options, const std::string& first, const std::string& second,
                        const PairRun& run)
{
    return Pair(options, first, second).run(run);
}

bool PairPasses(const CompareOptions& options, const PassResult& result)
{
    const int64_t unmatched = result.total() - result.matched;
    if (!options.maxUnmatched && !options.minRateHundredths)
        return unmatched == 0;
    bool within = !options.maxUnmatched || unmatched <= *options.maxUnmatched;
    if (options.minRateHundredths)
        within = within && MatchRateHundredths(result.matched, result.total()) >= *options.minRateHundredths;
    return within;
}

ComparisonFacts FactsOf(const CompareOptions& options, const PairOutcome& outcome)
{
    ComparisonFacts facts;
    facts.first = outcome.first;
    facts.second = outcome.second;
    facts.mapWidth = outcome.result.mapWidth;
    facts.mapHeight = outcome.result.mapHeight;
    facts.matched = outcome.result.matched;
    facts.ignored = outcome.result.ignored;
    facts.method = options.method;
    facts.luminance = options.luminance;
    facts.range = options.range;
    facts.analysis = outcome.analysis;
    return facts;
}
