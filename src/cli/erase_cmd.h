// `clearwarden erase` and `clearwarden restore`: the erase command with the
// erase dialog's defaults and a readable summary, and listing or putting back
// the erase's backups. Foreign text is printed through the terminal-safe form.
#pragma once

#include <string>
#include <vector>

#include "commands/commands.h"

namespace cw::cli {

inline constexpr const char* ERASE_USAGE =
    "clearwarden erase [--dry-run] [--keep HOST]... [--only CATEGORY,...] [--browser NAME]... [--json]\n"
    "                                         erase browser data (defaults: the erase dialog's: everything but\n"
    "                                         saved logins; cookies of the five most visited sites kept)";
inline constexpr const char* RESTORE_USAGE =
    "clearwarden restore [--list | BACKUP | --delete BACKUP] [--json]\n"
    "                                         list erase backups (dates, sizes), put one back, or delete one\n"
    "                                         (its files overwritten first); BACKUP is a name or a path";

int run_erase(const std::vector<std::string>& args, bool json, commands::CommandContext& ctx);
int run_restore(const std::vector<std::string>& args, bool json);

}  // namespace cw::cli
