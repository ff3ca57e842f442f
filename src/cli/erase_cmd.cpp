// The erase and restore subcommands.
#include "cli/erase_cmd.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <iostream>

#include "base/signal_cleanup.h"
#include "base/text.h"
#include "cli/report.h"
#include "erase/erase.h"
#include "commands/erase_args.h"
#include "erase/restore.h"

namespace cw::cli {

namespace {

constexpr std::size_t DEFAULT_KEPT_SITES = 5;

int usage_error(const std::string& what) {
  std::cerr << "clearwarden erase: " << terminal_safe(what) << "\nusage: " << ERASE_USAGE << "\n";
  return 2;
}

// The erase dialog's default: the five hosts with the most visits over every browser.
std::vector<std::string> most_visited_hosts(commands::CommandContext& ctx) {
  auto scan = commands::call_blocking("scan_browsers", Json::object(), ctx);
  std::vector<std::pair<std::string, std::uint64_t>> totals;
  if (!scan.ok) return {};
  for (const auto& b : scan.value.value("browsers", Json::array()))
    for (const auto& s : b.value("top_sites", Json::array())) {
      const std::string host = s.value("host", "");
      const auto visits = s.value("visit_count", std::uint64_t{0});
      auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == host; });
      if (it == totals.end()) totals.emplace_back(host, visits);
      else it->second += visits;
    }
  std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  // The scan's hosts carry their port ("127.0.0.1:18081"); cookies never do.
  std::vector<std::string> out;
  for (std::size_t i = 0; i < totals.size() && out.size() < DEFAULT_KEPT_SITES; ++i) {
    auto host = commands::kept_host(totals[i].first);
    if (host.ok && std::find(out.begin(), out.end(), host.value) == out.end()) out.push_back(std::move(host.value));
  }
  return out;
}

// What the summary calls each category's rows, in erase::Category order.
constexpr std::array<std::string_view, erase::CATEGORY_COUNT> NOUNS = {
    "history entries", "tracker cookies", "other cookies", "search terms", "form entries", "saved logins"};

std::string_view noun_of(const std::string& key) {
  const auto at = std::find(erase::CATEGORY_KEYS.begin(), erase::CATEGORY_KEYS.end(), key);
  return at == erase::CATEGORY_KEYS.end() ? std::string_view("rows") : NOUNS[static_cast<std::size_t>(at - erase::CATEGORY_KEYS.begin())];
}

void print_summary(const Json& out) {
  const bool dry = out.value("dry_run", false);
  std::cout << (dry ? "Dry run: nothing was changed.\n" : "");
  // Only the hosts that kept a cookie are said to keep one.
  std::string matched, unmatched;
  for (const auto& k : out.value("kept", Json::array())) {
    std::string& list = k.value("matched", false) ? matched : unmatched;
    list += (list.empty() ? "" : ", ") + k.value("host", "");
  }
  if (!matched.empty()) std::cout << "Cookies kept for: " << terminal_safe(matched) << "\n";
  if (!unmatched.empty()) std::cout << "Warning: no cookies matched " << terminal_safe(unmatched) << "\n";
  if (out["profiles"].empty()) std::cout << "No installed browser was found.\n";
  for (const auto& p : out["profiles"]) {
    std::cout << terminal_safe(p.value("browser", "")) << " (" << terminal_safe(p.value("profile", "")) << "): ";
    const std::string outcome = p.value("outcome", "");
    if (outcome == "refused" || outcome == "failed") {
      std::cout << (outcome == "refused" ? "skipped, " : "failed: ") << terminal_safe(p.value("message", "")) << "\n";
      continue;
    }
    std::string parts;
    for (const auto& [key, n] : p["deleted"].items())
      parts += (parts.empty() ? "" : ", ") + std::to_string(n.get<std::uint64_t>()) + " " + std::string(noun_of(key));
    std::cout << (dry ? "would erase " : "erased ") << (parts.empty() ? "nothing" : parts);
    if (const std::string message = p.value("message", ""); !message.empty()) std::cout << "; " << terminal_safe(message);
    std::string stores;
    for (const auto& s : p.value("changed_stores", Json::array()))
      if (s.is_string()) stores += (stores.empty() ? "" : ", ") + s.get<std::string>();
    if (!stores.empty()) std::cout << "; stores changed: " << terminal_safe(stores);
    std::cout << "\n";
  }
  if (out["backup"].is_string()) {
    const std::string backup = out["backup"].get<std::string>();
    const std::string name = backup.substr(backup.find_last_of('/') + 1);
    std::cout << "Backup: " << terminal_safe(backup) << "\n"
              << "The backup still holds everything that was erased.\n"
              << "Put it back with: clearwarden restore " << terminal_safe(name) << "\n"
              << "Remove it for good with: clearwarden restore --delete " << terminal_safe(name) << "\n";
  }
}

bool category_key(const std::string& key) {
  return std::find(erase::CATEGORY_KEYS.begin(), erase::CATEGORY_KEYS.end(), key) != erase::CATEGORY_KEYS.end();
}

}  // namespace

int run_erase(const std::vector<std::string>& args, bool json, commands::CommandContext& ctx) {
  // The erase dialog's defaults, as the erase's own Selection holds them.
  Json selection = Json::object();
  for (std::size_t c = 0; c < erase::CATEGORY_COUNT; ++c)
    selection[std::string(erase::CATEGORY_KEYS[c])] = erase::chosen(erase::Selection{}, static_cast<erase::Category>(c));
  bool dry = false, keep_given = false;
  std::vector<std::string> kept;
  Json browsers = Json::array();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--dry-run") {
      dry = true;
    } else if (a == "--keep") {
      auto v = value();
      if (!v) return usage_error("--keep needs a host");
      auto host = commands::kept_host(*v);
      if (!host.ok) return usage_error("--keep: " + host.error);
      kept.push_back(std::move(host.value));
      keep_given = true;
    } else if (a == "--browser") {
      auto v = value();
      if (!v) return usage_error("--browser needs a name");
      if (!erase::browser_named(*v)) return usage_error("unknown browser '" + *v + "'");
      browsers.push_back(*v);
    } else if (a == "--only") {
      auto v = value();
      if (!v) return usage_error("--only needs categories");
      for (auto& [key, on] : selection.items()) on = false;
      std::string list = *v + ",";
      for (std::size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
        const std::string key = list.substr(start, comma - start);
        if (!category_key(key)) return usage_error("unknown category '" + key + "'");
        selection[key] = true;
      }
    } else {
      return usage_error("unknown argument '" + a + "'");
    }
  }
  if (!keep_given && selection["cookies_first_party"].get<bool>()) kept = most_visited_hosts(ctx);
  selection["keep_signed_in_hosts"] = kept;
  Json call_args = {{"selection", selection}, {"dryRun", dry}};
  if (!browsers.empty()) call_args["browsers"] = browsers;
  // An interrupt while erasing ends the program only once the erase has
  // finished or backed out and its summary is out.
  const StopHold hold;
  auto result = commands::call_blocking(commands::ERASE_BROWSER_DATA, call_args, ctx);
  if (!result.ok) {
    std::cerr << "clearwarden erase: " << terminal_safe(result.error) << std::endl;
    return 1;
  }
  if (json) std::cout << dump_json_pretty(result.value) << "\n";
  else print_summary(result.value);
  std::cout.flush();
  return result.value["skipped"].empty() ? 0 : 1;
}

namespace {

std::string utc_time(std::int64_t unix_seconds) {
  const auto t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
  return buf;
}

int restore_usage() {
  std::cerr << "usage: " << RESTORE_USAGE << "\n";
  return 2;
}

int list_backups(bool json) {
  const auto backups = erase::list_erase_backups();
  const Json list = erase::to_json(backups);
  if (json) {
    std::cout << dump_json_pretty(list) << "\n";
    return 0;
  }
  if (backups.empty()) std::cout << "No erase backups.\n";
  else std::cout << "Each backup holds the data its erase removed, until it is deleted.\n";
  for (const auto& b : list) {
    std::string names;
    for (const auto& n : b["browsers"]) names += (names.empty() ? "" : ", ") + n.get<std::string>();
    const std::string name = b["name"].get<std::string>();
    std::cout << terminal_safe(name) << "  " << utc_time(b["created_unix"].get<std::int64_t>()) << "  "
              << size_text(b["size_bytes"].get<std::uint64_t>()) << "  " << terminal_safe(names) << "\n";
    if (b["unfinished"].get<bool>())
      std::cout << "  unfinished: the erase stopped partway, so some stores may be erased and others not;\n"
                << "  put every file back with: clearwarden restore " << terminal_safe(name) << "\n";
  }
  return 0;
}

int delete_one(const std::string& name, bool json) {
  auto backup = erase::find_backup(name);
  if (!backup.ok) {
    std::cerr << "clearwarden restore: " << terminal_safe(backup.error) << "\n";
    return 1;
  }
  const StopHold hold;
  auto gone = erase::delete_backup(backup.value);
  if (json)
    std::cout << dump_json_pretty(Json{{"backup", sanitize_utf8(backup.value.string())},
                                       {"deleted", gone.ok},
                                       {"message", gone.ok ? std::string() : gone.error}})
              << "\n";
  else if (gone.ok)
    std::cout << "Deleted " << terminal_safe(backup.value.string())
              << " (its files were overwritten with zeros before they were removed).\n";
  if (!gone.ok) {
    std::cerr << "clearwarden restore: not deleted: " << terminal_safe(gone.error) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int run_restore(const std::vector<std::string>& args, bool json) {
  if (args.empty() || (args.size() == 1 && args[0] == "--list")) return list_backups(json);
  if (args.size() == 2 && args[0] == "--delete") return delete_one(args[1], json);
  if (args.size() != 1 || args[0].starts_with("--")) return restore_usage();
  auto backup = erase::find_backup(args[0]);
  if (!backup.ok) {
    std::cerr << "clearwarden restore: " << terminal_safe(backup.error) << "\n";
    return 1;
  }
  // Files are put back whole: an interrupt waits for the restore and its
  // summary.
  const StopHold hold;
  auto restored = erase::restore_backup(backup.value);
  if (!restored.ok) {
    std::cerr << "clearwarden restore: " << terminal_safe(restored.error) << "\n";
    return 1;
  }
  bool all = true;
  for (const auto& r : restored.value) all = all && r.restored;
  const Json answer = erase::to_json(backup.value, restored.value);
  if (json) std::cout << dump_json_pretty(answer) << "\n";
  else
    for (const auto& r : answer["profiles"])
      std::cout << terminal_safe(r["browser"].get<std::string>()) << " ("
                << terminal_safe(r["profile"].get<std::string>()) << "): "
                << (r["restored"].get<bool>() ? "restored" : "not restored, " + r["message"].get<std::string>())
                << "\n";
  std::cout.flush();
  return all ? 0 : 1;
}

}  // namespace cw::cli
