// The arguments of `erase_browser_data`: "selection" (the erase dialog's
// record, required; a missing flag takes the dialog's default), "dryRun"
// (boolean, default false) and "browsers" (display names, default every
// installed browser). Refusals use the bridge's "invalid args" texts.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "erase/erase.h"

namespace cw::commands {

inline constexpr std::string_view ERASE_BROWSER_DATA = "erase_browser_data";
// {} -> the backups, as `clearwarden restore --list` shows them.
inline constexpr std::string_view LIST_ERASE_BACKUPS = "list_erase_backups";
// {"name"} -> what was restored per profile; a failed check refuses it all.
inline constexpr std::string_view RESTORE_ERASE_BACKUP = "restore_erase_backup";
// {"name"} -> null once the backup is gone.
inline constexpr std::string_view DELETE_ERASE_BACKUP = "delete_erase_backup";

// The request without its tracker test and event bus, or the refusal text.
// Kept hosts arrive as kept_host() makes them; one it refuses refuses the
// request.
Result<erase::Request> erase_request(const Json& args);

// A keep value as the host that cookie hosts are matched against: scheme,
// user, port, path and leading "www." labels dropped, lower-case, a Unicode
// name in its ASCII (punycode) form, an IP address as it is. Refused, with
// the reason: an empty value, one that is no host name, and a public suffix
// ("co.uk", "test"), which would keep every site below it.
Result<std::string> kept_host(std::string_view value);

// The "name" of a backup in the user's backups folder (never a path), as
// the backup's folder.
Result<std::filesystem::path> backup_named(const Json& args, std::string_view command);

}  // namespace cw::commands
