// The erase's answer as JSON.
#include "base/text.h"
#include "erase/erase.h"
#include "erase/restore.h"

namespace cw::erase {

namespace {

// Paths go through sanitize_utf8, so a file name whose bytes are not UTF-8 still becomes a valid
// JSON string.
Json path_text(const fs::path& p) { return sanitize_utf8(p.string()); }

}  // namespace

Json to_json(const Report& report) {
  Json profiles = Json::array(), skipped = Json::array();
  for (const auto& p : report.profiles) {
    Json deleted = Json::object();
    // Only categories that were counted for this profile get a key; an unset slot is left out
    // rather than written as zero.
    for (std::size_t i = 0; i < CATEGORY_COUNT; ++i)
      if (p.deleted[i]) deleted[std::string(CATEGORY_KEYS[i])] = *p.deleted[i];
    profiles.push_back(Json{{"browser", p.browser},
                            {"profile", path_text(p.profile)},
                            {"outcome", std::string(to_string(p.outcome))},
                            {"deleted", std::move(deleted)},
                            {"message", p.message},
                            {"skipped_stores", p.skipped},
                            {"changed_stores", p.changed}});
    // A profile is listed under "skipped" too when it was refused or failed, or when any of its
    // stores was skipped; its message is the reason given.
    if (p.outcome == Outcome::Refused || p.outcome == Outcome::Failed || !p.skipped.empty())
      skipped.push_back(Json{{"browser", p.browser}, {"profile", path_text(p.profile)}, {"reason", p.message}});
  }
  Json kept = Json::array();
  for (const auto& k : report.kept) kept.push_back(Json{{"host", k.host}, {"matched", k.matched}});
  // "backup" is null when the erase made no backup.
  return Json{{"dry_run", report.dry_run},
              {"profiles", std::move(profiles)},
              {"skipped", std::move(skipped)},
              {"kept", std::move(kept)},
              {"backup", report.backup ? path_text(*report.backup) : Json()}};
}

Json to_json(const std::vector<BackupSummary>& backups) {
  Json list = Json::array();
  // "name" is the folder's last path component; "path" is the whole path.
  for (const auto& b : backups)
    list.push_back(Json{{"name", path_text(b.folder.filename())},
                        {"path", path_text(b.folder)},
                        {"created_unix", b.created_unix},
                        {"size_bytes", b.size_bytes},
                        {"unfinished", b.unfinished},
                        {"browsers", b.browsers}});
  return list;
}

Json to_json(const fs::path& backup, const std::vector<RestoredProfile>& restored) {
  Json out = Json::array();
  for (const auto& r : restored)
    out.push_back(Json{{"browser", r.browser}, {"profile", path_text(r.profile)}, {"restored", r.restored}, {"message", r.message}});
  return Json{{"backup", path_text(backup)}, {"profiles", std::move(out)}};
}

// The catalog index is the BrowserKind value; rows listed as TracesOnly can never be named here,
// so such a name gives nothing.
std::optional<browsers::BrowserKind> browser_named(std::string_view name) {
  const auto& rows = browsers::catalog();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].listing != browsers::Listing::TracesOnly && rows[i].name == name) return static_cast<browsers::BrowserKind>(i);
  return std::nullopt;
}

}  // namespace cw::erase
