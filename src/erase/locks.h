// Whether a browser is running on a profile, from the locks it holds there:
// Chromium's "SingletonLock" (a link to "<host>-<pid>" in the user-data
// folder above the profile), Firefox's "lock" link ("<address>:+<pid>") and
// the record lock on its ".parentlock". A lock naming another host counts as
// held; one naming a process of this host that no longer exists is stale.
// Only reads links and tests locks; never takes or removes one.
// Format: docs/formats.md, "Browser running-instance locks".
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "browsers/catalog.h"

namespace cw::erase {

// Whether another process has the database open in write-ahead-log mode:
// every such connection holds a read lock on the WAL index ("-shm") at the
// byte SQLite reserves for that. A WAL database can be written beside a
// reader, so the exclusive transaction alone would not show it.
bool database_open_elsewhere(const std::filesystem::path& database);

// Which lock shows the browser running, or nothing when none does.
std::optional<std::string> held_profile_lock(browsers::Engine engine, const std::filesystem::path& profile);

}  // namespace cw::erase
