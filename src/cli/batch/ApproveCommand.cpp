/*
 * Builds the command line that approves a single entry. The entry's path is first escaped as a
 * pattern and then quoted as a shell word, in that order: the shell takes the quotes away and
 * leaves the backslashes for the pattern matcher.
 */
#include "batch/ApproveCommand.h"

#include <cstring>

#include "CliText.h"

namespace {

bool isPlain(char c)
{
    // strchr also finds the terminating NUL, which is why ShellWord tests for that character
    // before it calls this.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("_@%+=:,./-", c) != nullptr;
}

// A folder as a word that can never read as an option.
std::string folderWord(const std::string& folder)
{
    return ShellWord(!folder.empty() && folder[0] == '-' ? "./" + folder : folder);
}

} // namespace

std::string ShellWord(const std::string& word)
{
    bool plain = !word.empty();
    for (const char c : word)
        plain = plain && c != '\0' && isPlain(c);
    if (plain)
        return word;
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting opened again.
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string PatternMatching(const std::string& path)
{
    std::string pattern;
    for (const char c : path) {
        // a[1].png becomes a\[1].png; a closing bracket is ordinary once its opening one is
        // escaped.
        if (c == '*' || c == '?' || c == '[' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

std::string ApproveCommand(const std::string& results, const RunFolders& folders, const std::string& path,
                           bool missing)
{
    return std::string(cli::kProgramName) + " --approve " + folderWord(results) + " " + folderWord(folders.expected) +
           " " + folderWord(folders.actual) + " --only " + ShellWord(PatternMatching(path)) +
           (missing ? " --approve-missing" : "");
}
