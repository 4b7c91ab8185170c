/*
 * Joins the fixed prose with the option lines of each section, so a new table row reaches --help
 * without an edit here.
 */
#include "options/HelpText.h"

#include "CliText.h"
#include "options/OptionTable.h"

std::string HelpText()
{
    return std::string(cli::kHelpIntro) + OptionHelpLines(HelpSection::Comparing) + cli::kHelpMiddle +
           OptionHelpLines(HelpSection::Folders) + cli::kHelpFolders + cli::kHelpApproving +
           OptionHelpLines(HelpSection::Approving) + cli::kHelpEnd;
}
