#pragma once
// The text --help prints: the prose of CliText.h around the option lines
// the option table gives.

#include <string>

std::string HelpText();
