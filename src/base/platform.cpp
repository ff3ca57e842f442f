#include "base/platform.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <mutex>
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

}  // namespace

const Layout MACOS_LAYOUT = {"macos", {{
    {Loc::ChromeProfile, "Library/Application Support/Google/Chrome/Default", false},
    {Loc::EdgeProfile, "Library/Application Support/Microsoft Edge/Default", false},
    {Loc::BraveProfile, "Library/Application Support/BraveSoftware/Brave-Browser/Default", false},
    {Loc::OperaProfile, "Library/Application Support/com.operasoftware.Opera", false},
    {Loc::VivaldiProfile, "Library/Application Support/Vivaldi/Default", false},
    {Loc::SafariHistory, "Library/Safari/History.db", false},
    {Loc::FirefoxProfiles, "Library/Application Support/Firefox/Profiles", false},
    {Loc::ArcProfile, "Library/Application Support/Arc/User Data/Default", false},
    {Loc::OperaDefaultProfile, "Library/Application Support/com.operasoftware.Opera/Default", false},
    {Loc::ChromeCache, "Library/Caches/Google/Chrome/Default/Cache/Cache_Data", false},
    {Loc::BraveCache, "Library/Caches/BraveSoftware/Brave-Browser/Default/Cache/Cache_Data", false},
    {Loc::ArcCache, "Library/Caches/Arc/User Data/Default/Cache/Cache_Data", false},
    {Loc::EdgeCache, "Library/Caches/Microsoft Edge/Default/Cache/Cache_Data", false},
    {Loc::OperaCache, "Library/Caches/com.operasoftware.Opera/Default/Cache/Cache_Data", false},
    {Loc::VivaldiCache, "Library/Caches/Vivaldi/Default/Cache/Cache_Data", false},
    {Loc::ClaudeCodeDir, ".claude", false},
    {Loc::ClaudeDesktopDir, "Library/Application Support/Claude", false},
    {Loc::ChatGptDir, "Library/Application Support/ChatGPT", false},
    {Loc::ChatGptContainerDir, "Library/Containers/com.openai.chat/Data/Library/Application Support/ChatGPT", false},
    {Loc::CursorDir, "Library/Application Support/Cursor", false},
    {Loc::VsCodeDir, "Library/Application Support/Code", false},
    {Loc::ChromeIndexedDb, "Library/Application Support/Google/Chrome/Default/IndexedDB", false},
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
    {Loc::SystemCacheRoot, "/private/var/folders", true},
    {Loc::ApplicationsDir, "/Applications", true},
}}};

const Layout& active_layout() { return MACOS_LAYOUT; }

std::optional<fs::path> home_dir() {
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

std::optional<fs::path> location(Loc loc) {
  const auto idx = static_cast<std::size_t>(loc);
  const LayoutEntry& e = active_layout().entries[idx];
  if (e.absolute) {
    std::lock_guard lock(g_override_mutex);
    if (g_overrides[idx]) return *g_overrides[idx];
    return fs::path(e.path);
  }
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / e.path;
}

void override_absolute_location(Loc loc, const fs::path& path) {
  std::lock_guard lock(g_override_mutex);
  auto& slot = g_overrides[static_cast<std::size_t>(loc)];
  if (path.empty()) slot.reset();
  else slot = path;
}

}  // namespace cw::platform
