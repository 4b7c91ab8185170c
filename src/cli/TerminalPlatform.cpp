/*
 * Writes messages and file errors to one stream and counts both; only messages get the subject in
 * front.
 */
#include "TerminalPlatform.h"

#include "CliText.h"

TerminalPlatform::TerminalPlatform(std::ostream& err, std::function<void()> showResult)
    : m_err(err), m_showResult(std::move(showResult))
{
}

void TerminalPlatform::messageBox(const std::string& text)
{
    ++m_messageCount;
    m_err << cli::kProgramName << ": ";
    if (!m_subject.empty())
        m_err << m_subject << ": ";
    m_err << text << '\n';
}

void TerminalPlatform::reportFileError(const std::string& text)
{
    // The text names the file itself.
    ++m_messageCount;
    m_err << cli::kProgramName << ": " << text << '\n';
}

void TerminalPlatform::runResultDialog()
{
    // Calling an empty std::function would throw, so without one nothing is shown.
    if (m_showResult)
        m_showResult();
}
