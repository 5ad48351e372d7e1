// chargerctl's help texts: the general help, each command's, all of them
// (the text the man page is made of) and the version.
#pragma once

#include <string>

#include "cli_options.h"

namespace chargerctl {

// "Usage: chargerctl [OPTIONS] COMMAND OPERANDS" and a newline.
std::string UsageLine(const Command &command);

std::string GeneralHelp();
std::string CommandHelp(const Command &command);
std::string AllHelp();
std::string VersionText();

}  // namespace chargerctl
