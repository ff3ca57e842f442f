// The status item's private icon folder: "clearwarden-icon-<pid>-XXXXXX" in
// the per-user temporary folder, owner-only, holding the icon files the
// indicator host reads. The process id in the name lets a later start tell
// a folder left by a killed program from one in use.
//
// Every folder made here is known to the process until it is removed, so
// the signal clean-up can remove it from any thread. Nothing here follows a
// link, touches another user's folder or a folder of a live process, or
// removes anything but plain files inside a folder of this form.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace cw::shell {

namespace fs = std::filesystem;

inline constexpr std::string_view ICON_FOLDER_PREFIX = "clearwarden-icon-";

// The process id an icon folder's name records; nothing for any other name
// (including the older form without one).
std::optional<int> icon_folder_owner(std::string_view name);

// Makes a new icon folder in `parent` (the temporary folder when empty) and
// registers it as live.
Result<fs::path> make_icon_folder(const fs::path& parent = {});

// Removes the files in an icon folder and the folder, and forgets it as
// live. Errors are ignored.
void remove_icon_folder(const fs::path& folder);

// Removes every live icon folder of this process. Safe from any thread.
void remove_live_icon_folders();

// Removes this user's icon folders in `parent` (the temporary folder when
// empty) whose recorded process no longer exists, with the files in them.
void sweep_stale_icon_folders(const fs::path& parent = {});

}  // namespace cw::shell
