// The AI sites, the browser profiles searched for them and the desktop
// apps' sources. Data only.
#include <sys/stat.h>

#include "ai_prompts/ai_sites.h"

namespace cw::ai_prompts {

using platform::Loc;

// first_site_in walks this table, not the text, so order decides ties. Text containing
// "chatgpt.com … claude.ai" yields the claude.ai row because it comes first here. Matching is
// case-sensitive, so each host must stay lower-case.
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

// Each row pairs a profile Loc with its cache Loc; chromium_profiles needs both to resolve but
// tests only the profile folder.
const std::array<ChromiumProfileRow, 6> CHROMIUM_PROFILE_ROWS = {{
    {"Chrome", Loc::ChromeProfile, Loc::ChromeCache},
    {"Brave", Loc::BraveProfile, Loc::BraveCache},
    {"Arc", Loc::ArcProfile, Loc::ArcCache},
    {"Edge", Loc::EdgeProfile, Loc::EdgeCache},
    {"Opera", Loc::OperaDefaultProfile, Loc::OperaCache},
    {"Vivaldi", Loc::VivaldiProfile, Loc::VivaldiCache},
}};

// Sources 3 to 9: each folder is a Loc resolved below the home folder.
const std::array<AppSource, 7> APP_SOURCES = {{
    {"chatgpt_app_cache", "ChatGPT (Mac app cache)", "\U0001F4AD", Loc::ChatGptCache},
    {"chatgpt_helper_cache", "ChatGPT Helper (cache)", "\U0001F4AD", Loc::ChatGptHelperCache},
    {"chatgpt_webkit", "ChatGPT (WebKit storage)", "\U0001F4AD", Loc::ChatGptWebKit},
    {"claude_app_cache", "Claude (Mac app cache)", "\U0001F4AC", Loc::ClaudeCache},
    {"claude_webkit", "Claude (WebKit storage)", "\U0001F4AC", Loc::ClaudeWebKit},
    {"cursor_app_cache", "Cursor (cache)", "\U0001F4DD", Loc::CursorCache},
    {"perplexity_app_cache", "Perplexity (Mac app)", "\U0001F50D", Loc::PerplexityCache},
}};

// Sources 10 to 13: unlike APP_SOURCES, the folder is a bare name inside the per-user system cache
// folder rather than a Loc.
const std::array<SystemCacheSource, 4> SYSTEM_CACHE_SOURCES = {{
    {"chatgpt_temp", "ChatGPT (system temp)", "\U0001F4AD", "com.openai.chat"},
    {"claude_temp", "Claude (system temp)", "\U0001F4AC", "com.anthropic.claudefordesktop"},
    {"cursor_temp", "Cursor (system temp)", "\U0001F4DD", "com.todesktop.230313mzl4w4u92"},
    {"perplexity_temp", "Perplexity (system temp)", "\U0001F50D", "ai.perplexity.mac"},
}};

// A missing home folder leaves every location unresolved, so each row is skipped and the result is
// empty.
std::vector<ChromiumProfile> chromium_profiles() {
  std::vector<ChromiumProfile> out;
  for (const auto& row : CHROMIUM_PROFILE_ROWS) {
    auto profile = platform::location(row.profile);
    auto cache = platform::location(row.cache);
    if (!profile || !cache) continue;
    // stat follows links, so a link to a profile folder counts as one, while a plain file at that
    // path fails S_ISDIR and is skipped.
    struct stat st{};
    if (::stat(profile->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    out.push_back(ChromiumProfile{std::string(row.name), std::move(*profile), std::move(*cache)});
  }
  return out;
}

// Returns a pointer into the static table, valid for the whole process.
const AiSite* first_site_in(std::string_view text) {
  for (const auto& site : AI_SITES)
    if (text.find(site.host) != std::string_view::npos) return &site;
  return nullptr;
}

}  // namespace cw::ai_prompts
