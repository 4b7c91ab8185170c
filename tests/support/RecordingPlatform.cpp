/*
 * Logs each platform or pane call as one string in m_calls, in the order the calls arrive.
 * m_checkedUpTo divides that log: takeCalls returns what lies past it and moves it to the end,
 * takeMessages filters what takeCalls returns, and the destructor fails the test for messages
 * still beyond it or for unbalanced wait-cursor calls.
 */
#include "RecordingPlatform.h"

#include <gtest/gtest.h>

namespace {

bool isMessage(const std::string& call)
{
    // Searching back from position 0 can match only at the start, so "title:message:x" is not a
    // message.
    return call.rfind("message:", 0) == 0 || call.rfind("fileError:", 0) == 0;
}

} // namespace

RecordingPlatform::~RecordingPlatform()
{
    // ADD_FAILURE does not stop the function, so each unchecked message is reported, and then the
    // cursor depth.
    for (std::size_t i = m_checkedUpTo; i < m_calls.size(); ++i)
        if (isMessage(m_calls[i]))
            ADD_FAILURE() << "a message was shown and never checked: " << m_calls[i];
    if (m_waitDepth != 0)
        ADD_FAILURE() << "the wait cursor was left on (depth " << m_waitDepth << ")";
}

std::vector<std::string> RecordingPlatform::takeCalls()
{
    std::vector<std::string> taken(m_calls.begin() + static_cast<std::ptrdiff_t>(m_checkedUpTo), m_calls.end());
    // Only the mark moves; the log stays whole for calls(). With 5 calls and 3 already checked,
    // this returns 2 and sets the mark to 5.
    m_checkedUpTo = m_calls.size();
    return taken;
}

std::vector<std::string> RecordingPlatform::takeMessages()
{
    std::vector<std::string> texts;
    // This takes the other pending calls too, and they are dropped. Cutting at the first colon
    // keeps later ones: "fileError:a:b" gives "a:b".
    for (const std::string& call : takeCalls())
        if (isMessage(call))
            texts.push_back(call.substr(call.find(':') + 1));
    return texts;
}

void RecordingPlatform::messageBox(const std::string& text)
{
    m_calls.push_back("message:" + text);
}

void RecordingPlatform::reportFileError(const std::string& text)
{
    m_calls.push_back("fileError:" + text);
}

void RecordingPlatform::beginWaitCursor()
{
    ++m_waitDepth;
    m_calls.push_back("beginWait");
}

void RecordingPlatform::endWaitCursor()
{
    --m_waitDepth;
    m_calls.push_back("endWait");
}

void RecordingPlatform::enableCompareMenu()
{
    m_calls.push_back("enableCompareMenu");
}

void RecordingPlatform::setTitle(const std::string& title)
{
    m_calls.push_back("title:" + title);
}

std::optional<std::string> RecordingPlatform::chooseFileToOpen()
{
    m_calls.push_back("chooseFile");
    if (fileAnswers.empty())
        return std::nullopt;
    // A scripted entry may itself be nullopt, which cancels that one dialog and still uses up its
    // turn.
    std::optional<std::string> answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

bool RecordingPlatform::runSettingsDialog(int& luminance, int& range)
{
    m_calls.push_back("settings");
    if (settingsAnswers.empty())
        return false;
    auto answer = settingsAnswers.front();
    settingsAnswers.pop_front();
    return answer(luminance, range);
}

void RecordingPlatform::runResultDialog()
{
    m_calls.push_back("result");
    if (onResultDialog)
        onResultDialog();
}

void RecordingPlatform::rebuildOffscreen(int pane)
{
    m_calls.push_back("rebuild:" + std::to_string(pane));
    // Stored by value, so later changes to the global leave it alone. Rebuilds and paints share
    // this list in call order.
    snapshotsSeen.push_back(DisplaySnapshot);
}

void RecordingPlatform::paintOffscreen(int pane)
{
    m_calls.push_back("paint:" + std::to_string(pane));
    snapshotsSeen.push_back(DisplaySnapshot);
}

void RecordingPlatform::updateAllViews()
{
    m_calls.push_back("updateAllViews");
}
