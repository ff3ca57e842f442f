// The AI sites, the browser profiles searched for them and the desktop
// apps' sources. Data only.
#include "scans/prompt_scan/ai_sites.h"

#include <algorithm>

#include "base/files.h"

namespace cw::prompt_scan {

using platform::Loc;

// first_site_in tests these rows in order by substring, so a text naming two hosts goes to the
// earlier row; both ChatGPT hosts give the same label and emoji.
const std::array<AiSite, 11> AI_SITES = {{
    {"claude.ai", "Claude (web)", "\U0001F4AC"},
    {"chat.openai.com", "ChatGPT (web)", "\U0001F4AD"},
    {"chatgpt.com", "ChatGPT (web)", "\U0001F4AD"},
    {"gemini.google.com", "Gemini (web)", "\u2728"},
    {"bard.google.com", "Bard (web)", "\u2728"},
    {"perplexity.ai", "Perplexity (web)", "\U0001F50D"},
    {"you.com", "You.com (web)", "\U0001F50D"},
    {"phind.com", "Phind (web)", "\U0001F50D"},
    {"poe.com", "Poe (web)", "\U0001F4AC"},
    {"character.ai", "Character.ai", "\U0001F3AD"},
    {"copilot.microsoft.com", "Copilot (web)", "\U0001F916"},
}};

using browsers::BrowserKind;

// These come first in chromium_profiles, in this order; every other Chromium-engine catalog row is
// appended after them.
const std::array<BrowserKind, 7> TRACE_BROWSERS = {BrowserKind::Chrome, BrowserKind::Chromium, BrowserKind::Brave,
                                                   BrowserKind::Arc,    BrowserKind::Edge,     BrowserKind::Opera,
                                                   BrowserKind::Vivaldi};

// Only the Claude app cache sets linux_label, so app_source_label changes only that row's label
// off macOS.
const std::array<AppSource, 7> APP_SOURCES = {{
    {"chatgpt_app_cache", "ChatGPT (Mac app cache)", "\U0001F4AD", Loc::ChatGptCache},
    {"chatgpt_helper_cache", "ChatGPT Helper (cache)", "\U0001F4AD", Loc::ChatGptHelperCache},
    {"chatgpt_webkit", "ChatGPT (WebKit storage)", "\U0001F4AD", Loc::ChatGptWebKit},
    {"claude_app_cache", "Claude (Mac app cache)", "\U0001F4AC", Loc::ClaudeCache, "Claude desktop (cache)"},
    {"claude_webkit", "Claude (WebKit storage)", "\U0001F4AC", Loc::ClaudeWebKit},
    {"cursor_app_cache", "Cursor (cache)", "\U0001F4DD", Loc::CursorCache},
    {"perplexity_app_cache", "Perplexity (Mac app)", "\U0001F50D", Loc::PerplexityCache},
}};

const std::array<SystemCacheSource, 4> SYSTEM_CACHE_SOURCES = {{
    {"chatgpt_temp", "ChatGPT (system temp)", "\U0001F4AD"},
    {"claude_temp", "Claude (system temp)", "\U0001F4AC"},
    {"cursor_temp", "Cursor (system temp)", "\U0001F4DD"},
    {"perplexity_temp", "Perplexity (system temp)", "\U0001F50D"},
}};

std::vector<ChromiumProfile> chromium_profiles() {
  std::vector<ChromiumProfile> out;
  // TRACE_BROWSERS in their order, then every other Chromium-family row.
  std::vector<BrowserKind> kinds(TRACE_BROWSERS.begin(), TRACE_BROWSERS.end());
  // Catalog index i is cast straight to BrowserKind, so this relies on the catalog rows being in
  // enum order; kinds already in the list are skipped, so each browser is searched once.
  for (std::size_t i = 0; i < browsers::catalog().size(); ++i) {
    const auto kind = static_cast<BrowserKind>(i);
    if (browsers::info(kind).engine == browsers::Engine::Chromium &&
        std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
      kinds.push_back(kind);
  }
  // Profiles are grouped browser by browser, each browser's in installed_profiles order; profiles
  // whose folder is not a folder are dropped, and the rest have their name and folders moved out
  // of the returned list.
  for (BrowserKind kind : kinds)
    for (auto& profile : browsers::installed_profiles(kind))
      if (is_folder(profile.folder))
        out.push_back(ChromiumProfile{std::string(browsers::info(kind).short_name), std::move(profile.name),
                                      std::move(profile.folder), std::move(profile.cache)});
  return out;
}

std::string_view app_source_label(const AppSource& src) {
  // macOS is recognised by the active layout being the MACOS_LAYOUT object itself, compared by
  // address.
  const bool mac = &platform::active_layout() == &platform::MACOS_LAYOUT;
  // macOS always gets the main label; any other layout gets linux_label when it is set, e.g.
  // "Claude desktop (cache)".
  return mac || src.linux_label.empty() ? src.label : src.linux_label;
}

// The search is case-sensitive, so callers lower-case the text first (origin_host does); the
// pointer returned is to a row of the static table.
const AiSite* first_site_in(std::string_view text) {
  for (const auto& site : AI_SITES)
    if (text.find(site.host) != std::string_view::npos) return &site;
  return nullptr;
}

}  // namespace cw::prompt_scan
