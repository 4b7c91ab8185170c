#pragma once
// The command line of ortlan-compare, parsed by the option table: what to
// do, with the options of that mode, or why the command line is not one.

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "options/Options.h"

struct OptionRow;

struct ShowHelp {};
struct ShowVersion {};
struct CommandLineError {
    std::string reason; // what is wrong, one line
};

using CommandLine =
    std::variant<CommandLineError, ShowHelp, ShowVersion, SingleOptions, BatchOptions, MergeOptions, ApproveOptions>;

// Parses the arguments after the program's name. Options may stand before,
// between or after the file names; "--" ends the options. An option's value
// is the next argument, or follows "=" in the same one, or follows a short
// option's letter at once ("-j4").
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The same with the options of `table` instead of OptionTable(): for the
// tests of what the parser does with rows the table does not have yet.
CommandLine ParseCommandLineWith(std::span<const OptionRow> table, const std::vector<std::string>& args);
