#include "base/platform.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace cw::platform {

namespace {

std::optional<std::string> env_nonempty(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

std::mutex g_override_mutex;
std::array<std::optional<fs::path>, static_cast<std::size_t>(Loc::Count_)> g_overrides;

std::mutex g_select_mutex;
const Layout* g_selected_layout = nullptr;
std::optional<fs::path> g_selected_home;

// HOME when set and non-empty, else the account database's entry.
std::optional<fs::path> account_home() {
  if (auto h = env_nonempty("HOME")) return fs::path(*h);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && *result->pw_dir != '\0')
    return fs::path(result->pw_dir);
  return std::nullopt;
}

bool same_folder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return a.lexically_normal() == b.lexically_normal();
}

// An XDG base variable's value, when set to an absolute path.
std::optional<fs::path> xdg_base(const char* name) {
  auto v = env_nonempty(name);
  if (!v || v->front() != '/') return std::nullopt;
  return fs::path(*v);
}

// A home-relative Linux entry below ".config/", ".cache/" or ".local/share/" moves under the
// XDG base folder when one is set; only for the account's own home.
fs::path below_home(const fs::path& home, std::string_view rel, bool follow_xdg) {
  if (follow_xdg) {
    static constexpr std::pair<std::string_view, const char*> BASES[] = {
        {".config", "XDG_CONFIG_HOME"}, {".cache", "XDG_CACHE_HOME"}, {".local/share", "XDG_DATA_HOME"}};
    for (const auto& [prefix, var] : BASES) {
      if (rel.substr(0, prefix.size()) != prefix) continue;
      if (rel.size() != prefix.size() && rel[prefix.size()] != '/') continue;
      if (auto base = xdg_base(var)) {
        std::string_view rest = rel.substr(prefix.size());
        if (!rest.empty()) rest.remove_prefix(1);
        return rest.empty() ? *base : *base / rest;
      }
    }
  }
  return home / rel;
}

}  // namespace

const Layout MACOS_LAYOUT = {"macos", {{
    {Loc::ApplicationSupport, "Library/Application Support", false},
    {Loc::ChatGptAppSupport, "Library/Application Support/com.openai.chat", false},
    {Loc::ClaudeIndexedDb, "Library/Application Support/Claude/IndexedDB", false},
    {Loc::ChatGptCache, "Library/Caches/com.openai.chat", false},
    {Loc::ChatGptHelperCache, "Library/Caches/ChatGPTHelper", false},
    {Loc::ClaudeCache, "Library/Caches/Claude", false},
    {Loc::CursorCache, "Library/Caches/Cursor", false},
    {Loc::PerplexityCache, "Library/Caches/Perplexity", false},
    {Loc::CursorBundleCache, "Library/Caches/com.todesktop.230313mzl4w4u92", false},
    {Loc::PerplexityBundleCache, "Library/Caches/ai.perplexity.mac", false},
    {Loc::ChatGptWebKit, "Library/WebKit/com.openai.chat", false},
    {Loc::ClaudeWebKit, "Library/WebKit/com.anthropic.claudefordesktop", false},
    {Loc::ClaudeCodeCache, "", false},
    {Loc::ClaudeGpuCache, "", false},
    {Loc::ClaudeDawnCache, "", false},
    {Loc::CursorCodeCache, "", false},
    {Loc::CursorGpuCache, "", false},
    {Loc::CursorDawnCache, "", false},
    {Loc::VsCodeCache, "", false},
    {Loc::VsCodeCodeCache, "", false},
    {Loc::VsCodeGpuCache, "", false},
    {Loc::VsCodeDawnCache, "", false},
    {Loc::VsCodeCachedData, "", false},
    {Loc::VsCodiumCache, "", false},
    {Loc::VsCodiumCodeCache, "", false},
    {Loc::VsCodiumGpuCache, "", false},
    {Loc::VsCodiumDawnCache, "", false},
    {Loc::VsCodiumCachedData, "", false},
    {Loc::SystemCacheRoot, "/private/var/folders", true},
    {Loc::ApplicationsDir, "/Applications", true},
    {Loc::BackupsDir, "Library/Application Support/Clearwarden/backups", false},
}}, &Place::on_macos};

// Entries with an empty path do not exist on Linux: the ChatGPT desktop app
// (no Linux build) and the Mac-only cache and WebKit folders.
const Layout LINUX_LAYOUT = {"linux", {{
    {Loc::ApplicationSupport, ".config", false},
    {Loc::ChatGptAppSupport, "", false},
    {Loc::ClaudeIndexedDb, ".config/Claude/IndexedDB", false},
    {Loc::ChatGptCache, "", false},
    {Loc::ChatGptHelperCache, "", false},
    // Electron apps keep their Chromium caches inside the app's config
    // folder on Linux; each is rebuilt by the app when missing.
    {Loc::ClaudeCache, ".config/Claude/Cache", false},
    {Loc::CursorCache, ".config/Cursor/Cache", false},
    {Loc::PerplexityCache, "", false},
    {Loc::CursorBundleCache, ".config/Cursor/CachedData", false},
    {Loc::PerplexityBundleCache, "", false},
    {Loc::ChatGptWebKit, "", false},
    {Loc::ClaudeWebKit, "", false},
    {Loc::ClaudeCodeCache, ".config/Claude/Code Cache", false},
    {Loc::ClaudeGpuCache, ".config/Claude/GPUCache", false},
    {Loc::ClaudeDawnCache, ".config/Claude/DawnCache", false},
    {Loc::CursorCodeCache, ".config/Cursor/Code Cache", false},
    {Loc::CursorGpuCache, ".config/Cursor/GPUCache", false},
    {Loc::CursorDawnCache, ".config/Cursor/DawnCache", false},
    {Loc::VsCodeCache, ".config/Code/Cache", false},
    {Loc::VsCodeCodeCache, ".config/Code/Code Cache", false},
    {Loc::VsCodeGpuCache, ".config/Code/GPUCache", false},
    {Loc::VsCodeDawnCache, ".config/Code/DawnCache", false},
    {Loc::VsCodeCachedData, ".config/Code/CachedData", false},
    {Loc::VsCodiumCache, ".config/VSCodium/Cache", false},
    {Loc::VsCodiumCodeCache, ".config/VSCodium/Code Cache", false},
    {Loc::VsCodiumGpuCache, ".config/VSCodium/GPUCache", false},
    {Loc::VsCodiumDawnCache, ".config/VSCodium/DawnCache", false},
    {Loc::VsCodiumCachedData, ".config/VSCodium/CachedData", false},
    // No per-user system cache root like the Mac's.
    {Loc::SystemCacheRoot, "", true},
    {Loc::ApplicationsDir, "/usr/share/applications", true},
    {Loc::BackupsDir, ".local/share/clearwarden/backups", false},
}}, &Place::on_linux};

const Layout& native_layout() {
#if defined(__APPLE__)
  return MACOS_LAYOUT;
#else
  return LINUX_LAYOUT;
#endif
}

const Layout* layout_named(std::string_view name) {
  for (const Layout* l : {&MACOS_LAYOUT, &LINUX_LAYOUT})
    if (l->name == name) return l;
  return nullptr;
}

Result<> check_layout_env() {
  auto name = env_nonempty(LAYOUT_ENV);
  if (!name || layout_named(*name) != nullptr) return {};
  return failure(std::string(LAYOUT_ENV) + "=" + *name + " names no layout; use macos or linux");
}

void select_layout(const Layout* layout) {
  std::lock_guard lock(g_select_mutex);
  g_selected_layout = layout;
}

void select_home(const fs::path& home) {
  std::lock_guard lock(g_select_mutex);
  if (home.empty()) g_selected_home.reset();
  else g_selected_home = home;
}

const Layout& active_layout() {
  {
    std::lock_guard lock(g_select_mutex);
    if (g_selected_layout != nullptr) return *g_selected_layout;
  }
  if (auto name = env_nonempty(LAYOUT_ENV))
    if (const Layout* l = layout_named(*name)) return *l;
  return native_layout();
}

bool absolute_locations_apply() {
  if (&active_layout() != &native_layout()) return false;
  std::optional<fs::path> selected;
  {
    std::lock_guard lock(g_select_mutex);
    selected = g_selected_home;
  }
  if (!selected) return true;
  auto own = account_home();
  return own && same_folder(*selected, *own);
}

std::optional<fs::path> home_dir() {
  {
    std::lock_guard lock(g_select_mutex);
    if (g_selected_home) return *g_selected_home;
  }
  return account_home();
}

fs::path temp_dir() {
  if (auto t = env_nonempty("TMPDIR")) return fs::path(*t);
  if (auto t = env_nonempty("XDG_RUNTIME_DIR")) return fs::path(*t);
  return fs::path("/tmp");
}

std::optional<fs::path> exe_path() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return p;
}

namespace {

// A home-relative path (or, when `absolute`, a path outside the home) on the
// active layout, as location() documents it.
std::optional<fs::path> resolve(const Layout& layout, std::string_view path, bool absolute) {
  if (path.empty()) return std::nullopt;
  if (absolute) {
    if (!absolute_locations_apply()) return std::nullopt;
    return fs::path(path);
  }
  auto home = home_dir();
  if (!home) return std::nullopt;
  // XDG variables describe the account's own home, not a selected copy.
  const bool follow_xdg = &layout == &LINUX_LAYOUT && absolute_locations_apply();
  return below_home(*home, path, follow_xdg);
}

}  // namespace

std::string_view path_on(const Place& place, const Layout& layout) { return place.*layout.place_path; }

std::optional<fs::path> location(Loc loc) {
  const auto idx = static_cast<std::size_t>(loc);
  const Layout& layout = active_layout();
  const LayoutEntry& e = layout.entries[idx];
  if (e.absolute) {
    std::lock_guard lock(g_override_mutex);
    if (g_overrides[idx]) return *g_overrides[idx];
  }
  return resolve(layout, e.path, e.absolute);
}

std::optional<fs::path> location(const Place& place) {
  const Layout& layout = active_layout();
  const std::string_view path = path_on(place, layout);
  return resolve(layout, path, path.starts_with('/'));
}

std::optional<fs::path> env_folder(const char* name) {
  if (name == nullptr || *name == '\0' || !absolute_locations_apply()) return std::nullopt;
  auto v = env_nonempty(name);
  if (!v || v->front() != '/') return std::nullopt;
  return fs::path(*v);
}

void override_absolute_location(Loc loc, const fs::path& path) {
  std::lock_guard lock(g_override_mutex);
  auto& slot = g_overrides[static_cast<std::size_t>(loc)];
  if (path.empty()) slot.reset();
  else slot = path;
}

}  // namespace cw::platform
