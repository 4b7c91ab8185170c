#include "CompareCli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "BmpWriter.h"
#include "CliText.h"
#include "JsonReport.h"
#include "TerminalPlatform.h"
#include "doc/COrtlanDoc.h"
#include "render/PaneRenderers.h"
#include "report/ResultReport.h"
#include "store/DisplaySnapshot.h"
#include "store/ImageStore.h"

namespace {

// Why the file layer would not open `path`: the reader refuses such a file
// without a word, so the terminal has to say it.
std::string whyNotOpened(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::strerror(errno);
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    return folder ? "is a folder, not a file" : "is not a regular file";
}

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

ImageFacts imageFacts(const std::string& path, int slot)
{
    return ImageFacts{path, ImageStore.width[slot], ImageStore.height[slot]};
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

int CompareCli::compare()
{
    TerminalPlatform platform(m_err, [this] { showResult(); });
    COrtlanDoc doc(platform);
    // The document's construction resets the thresholds, so they are set after it.
    ImageStore.luminanceThreshold = m_options.luminance;
    ImageStore.rangeThreshold = m_options.range;

    if (!load(doc, platform, SLOT_FIRST, m_options.first) || !load(doc, platform, SLOT_SECOND, m_options.second))
        return kExitTrouble;
    platform.setSubject({});

    // On success the command counts the matches and shows the result at once.
    runCompareCommand(doc);
    if (doc.m_bCompared != 1) {
        explainRefusal();
        return kExitTrouble;
    }
    if (!writePictures())
        return kExitTrouble;
    const int64_t total = int64_t{ImageStore.width[SLOT_MAP]} * ImageStore.height[SLOT_MAP];
    return ImageStore.matchCount == total ? kExitAllMatched : kExitSomeUnmatched;
}

bool CompareCli::load(COrtlanDoc& doc, TerminalPlatform& platform, int slot, const std::string& path)
{
    platform.setSubject(path);
    const int shownBefore = platform.messageCount();
    if (doc.LoadBmpFile(slot, path) == 1)
        return true;
    if (platform.messageCount() == shownBefore)
        m_err << cli::kProgramName << ": " << path << ": " << whyNotOpened(path) << '\n';
    return false;
}

void CompareCli::runCompareCommand(COrtlanDoc& doc)
{
    switch (m_options.method) {
    case CompareMethod::Exact: doc.OnCompareSimple(); break;
    case CompareMethod::Tolerant: doc.OnCompareFuzzy1(); break;
    case CompareMethod::Neighbourhood: doc.OnCompareFuzzy2(); break;
    }
}

// The engine refuses without saying why; with both images loaded the reason
// is in the geometry.
void CompareCli::explainRefusal()
{
    m_err << cli::kProgramName << ": cannot compare: ";
    const std::string* paths[] = {nullptr, &m_options.first, &m_options.second};
    for (int slot : {SLOT_FIRST, SLOT_SECOND}) {
        if (ImageStore.width[slot] == 0 || ImageStore.height[slot] == 0) {
            m_err << *paths[slot] << " has no rows or columns (width " << ImageStore.width[slot] << ", height "
                  << ImageStore.height[slot] << ")\n";
            return;
        }
    }
    if (ImageStore.pixels[SLOT_MAP] == nullptr)
        m_err << "there is no memory for the comparison map\n";
    else
        m_err << "the comparison engine refused the images\n";
}

void CompareCli::showResult()
{
    if (m_options.quiet)
        return;
    if (!m_options.json) {
        m_out << withNewlines(
            BuildResultReport(ImageStore.width[SLOT_MAP], ImageStore.height[SLOT_MAP], ImageStore.matchCount));
        return;
    }
    ComparisonFacts facts;
    facts.first = imageFacts(m_options.first, SLOT_FIRST);
    facts.second = imageFacts(m_options.second, SLOT_SECOND);
    facts.mapWidth = ImageStore.width[SLOT_MAP];
    facts.mapHeight = ImageStore.height[SLOT_MAP];
    facts.matched = ImageStore.matchCount;
    facts.method = m_options.method;
    facts.luminance = m_options.luminance;
    facts.range = m_options.range;
    m_out << BuildJsonReport(facts);
}

bool CompareCli::writePictures()
{
    bool written = true;
    if (m_options.mapPath)
        written = writePicture(*m_options.mapPath, false) && written;
    if (m_options.maskedPath)
        written = writePicture(*m_options.maskedPath, true) && written;
    return written;
}

// Pane 3's or pane 4's picture, from the display snapshot as the panes see it.
bool CompareCli::writePicture(const std::string& path, bool masked)
{
    const std::string error =
        WriteBmpFile(path, DisplaySnapshot.width[SLOT_MAP], DisplaySnapshot.height[SLOT_MAP], [&](PixelTarget& target) {
            if (masked)
                RenderMaskedImage(DisplaySnapshot, target);
            else
                RenderComparisonMap(DisplaySnapshot, target);
        });
    if (error.empty())
        return true;
    m_err << cli::kProgramName << ": " << error << '\n';
    return false;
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
