// What ended processes of this user left in a shared folder such as the
// temporary folder: entries whose name records the process that made them.
// The folder is opened once and every step works relative to that open
// folder; entries are looked at with lstat, so a link is never followed.
// Nothing here touches another user's entry, an entry of this process or of
// a process that still exists, an entry of another type than the one asked
// for, or anything below a sub-folder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace cw {

namespace fs = std::filesystem;

// Whether a process with this id exists (also one of another user).
bool process_exists(pid_t pid);

// The process id an entry's name records; nothing for a name of another form.
using NameOwner = std::optional<pid_t> (*)(std::string_view name);

enum class StaleKind {
  File,    // a plain file (or a link, removed itself) is unlinked
  Folder,  // a real folder: its plain files and links are unlinked, then it is removed
};

// Removes the entries of `folder` of the given kind that belong to this user
// and whose name `owner_of` maps to a process other than this one that no
// longer exists. Errors are ignored: what cannot be removed stays.
void sweep_entries_of_ended_processes(const fs::path& folder, NameOwner owner_of, StaleKind kind);

// Removes the folder `name` of the open folder `parent_fd`: opened without
// following a link, only when it belongs to this user, its plain files and
// links unlinked, then the folder itself (which fails, leaving it, when it
// still holds a sub-folder).
void remove_flat_folder_at(int parent_fd, const char* name);

}  // namespace cw
