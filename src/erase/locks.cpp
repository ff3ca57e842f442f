// Profile lock checks.
#include "erase/locks.h"

#include "base/stale_entries.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string_view>
#include <system_error>

namespace cw::erase {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> link_target(const fs::path& link) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(link, ec))) return std::nullopt;
  auto target = fs::read_symlink(link, ec);
  if (ec) return std::nullopt;
  return target.string();
}

bool pid_alive(std::string_view digits) {
  pid_t pid = 0;
  auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (err != std::errc{} || end != digits.data() + digits.size() || pid <= 0) return true;  // unreadable: held
  return process_exists(pid);
}

std::string this_host() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

// "<host>-<pid>": held unless it names this host and a process that is gone.
bool chromium_lock_held(const std::string& target) {
  const auto dash = target.rfind('-');
  if (dash == std::string::npos) return true;
  if (target.substr(0, dash) != this_host()) return true;
  return pid_alive(std::string_view(target).substr(dash + 1));
}

// "<address>:+<pid>": the address is not comparable to anything here, so only
// a process of this host that is gone makes it stale.
bool firefox_link_held(const std::string& target) {
  const auto plus = target.rfind(":+");
  if (plus == std::string::npos) return true;
  return pid_alive(std::string_view(target).substr(plus + 2));
}

// Whether another process holds a record lock on the file's byte range
// (`len` 0: to the end).
bool record_lock_held(const fs::path& file, off_t start = 0, off_t len = 0) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  const bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// The WAL index's "dead man switch" byte: (22 + 8) * 4 + 8.
constexpr off_t WAL_INDEX_DMS_BYTE = 128;

}  // namespace

bool database_open_elsewhere(const fs::path& database) {
  fs::path shm = database;
  shm += "-shm";
  return record_lock_held(shm, WAL_INDEX_DMS_BYTE, 1);
}

std::optional<std::string> held_profile_lock(browsers::Engine engine, const fs::path& profile) {
  switch (engine) {
    case browsers::Engine::Chromium:
      // The lock lies in the user-data folder, the profile's parent; a
      // profile that is its own user-data folder has it inside.
      for (const auto& dir : {profile.parent_path(), profile}) {
        if (auto t = link_target(dir / "SingletonLock"); t && chromium_lock_held(*t)) return "SingletonLock";
      }
      return std::nullopt;
    case browsers::Engine::Firefox:
      if (auto t = link_target(profile / "lock"); t && firefox_link_held(*t)) return "lock";
      if (record_lock_held(profile / ".parentlock")) return ".parentlock";
      return std::nullopt;
    case browsers::Engine::Safari:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace cw::erase
