// chargerctl's commands: the table of them, each with its operands, options,
// help text and the function that runs it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli_options.h"

namespace chargerctl {

// Every command, in the order the help lists them.
std::span<const Command> Commands();

// The command of that exact name, or null.
const Command *FindCommand(std::string_view name);

// "get, dump, status and watch": the commands that take all of the options.
std::string CommandsTaking(unsigned options);

}  // namespace chargerctl
