// Browser traces of AI web sites. Every history database is read through the
// browsers' history reader (snapshot prefixes "cw_aihist_", "cw_safari_",
// "cw_ff_"); every other file through the bounded regular-file reader.
#include "scans/prompt_scan/browser_traces.h"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/task_pool.h"
#include "base/platform.h"
#include "base/text.h"
#include "browsers/history.h"
#include "browsers/traces.h"
#include "base/snapshot.h"
#include "decoders/firefox_storage.h"
#include "decoders/simple_cache.h"
#include "scans/prompt_scan/extract.h"
#include "scans/prompt_scan/file_read.h"
#include "scans/prompt_scan/heuristics.h"
#include "scans/prompt_scan/prompt_test.h"

namespace cw::prompt_scan {

namespace {

constexpr std::string_view SRC_HISTORY = "browser_ai_history";
constexpr std::string_view SRC_INDEXEDDB = "browser_ai_indexeddb";
constexpr std::string_view SRC_LOCALSTORAGE = "browser_ai_localstorage";
constexpr std::string_view SRC_HTTPCACHE = "browser_ai_httpcache";
constexpr std::string_view SRC_SAFARI = "safari_history";
constexpr std::string_view SRC_FIREFOX = "firefox_history";
constexpr std::string_view SRC_FF_LOCALSTORAGE = "firefox_ai_localstorage";
constexpr std::string_view SRC_FF_INDEXEDDB = "firefox_ai_indexeddb";
constexpr std::string_view SRC_SESSION = "browser_session";
constexpr std::string_view SRC_ADDRESS_BAR = "browser_address_bar";
constexpr std::string_view CONVERSATION_TITLE = "Web conversation title";
constexpr std::size_t CACHE_HEAD_BYTES = 4096;
constexpr std::size_t CACHE_MIN_HEAD_BYTES = 32;

std::string via(const AiSite& site, std::string_view browser) {
  std::string label(site.label);
  label += " via ";
  label += browser;
  return label;
}

// The host of an origin ("https://claude.ai:443" gives "claude.ai"), lower-cased.
std::string origin_host(std::string_view origin) {
  if (const auto scheme = origin.find("://"); scheme != std::string_view::npos) origin.remove_prefix(scheme + 3);
  if (const auto port = origin.rfind(':'); port != std::string_view::npos) origin = origin.substr(0, port);
  return ascii_lower(origin);
}

// One history row: every visit to an AI site counts; a title that reads like
// a sensitive prompt becomes a finding.
void history_row(AiPromptScan& scan, std::string_view url, std::string_view title, std::optional<std::int64_t> when,
                 std::string_view source, std::string_view browser, const fs::path& store) {
  const AiSite* site = first_site_in(url);
  if (site == nullptr) return;
  ++scan.total_prompts_scanned;
  if (title.empty()) return;
  auto verdict = test_prompt(title, RuleJudge::On);
  if (!verdict) return;
  AiPrompt p;
  p.source = source;
  p.source_label = via(*site, browser);
  p.source_emoji = site->emoji;
  p.project = std::string(CONVERSATION_TITLE);
  p.prompt = truncate_for_display(title);
  p.timestamp_unix = when;
  p.category = std::move(verdict->category);
  p.category_emoji = std::move(verdict->emoji);
  p.score = verdict->score;
  p.reason = std::move(verdict->reason);
  p.judge = std::move(verdict->judge);
  p.kind = std::string(KIND_CONVERSATION_TITLE);
  p.path = store.string();
  scan.flagged.push_back(std::move(p));
}

// Reads one history store's newest rows through a snapshot named with
// `prefix`; rows stop at the deadline. A store that fails to open or reads as
// damaged is named in a warning.
void read_history(const browsers::HistoryStore& store, const std::string& prefix, std::string_view source,
                  AiPromptScan& scan, Deadline deadline) {
  const std::string where = store.browser + " history";
  if (out_of_time(scan, deadline, where)) return;
  // The copy and every statement over it stop at the scan's deadline too.
  browsers::HistoryRead read{HISTORY_ROW_LIMIT};
  read.deadline = deadline;
  const auto failure = browsers::read_history(store, read, prefix, "history", [&](browsers::HistoryEntry&& e) {
    history_row(scan, e.url, e.title, e.unix_time, source, e.browser, store.file);
    return !out_of_time(scan, deadline, where);
  });
  if (failure) out_of_time(scan, deadline, where);  // a copy or statement the deadline ended
  if (auto warning = browsers::history_warning(store, failure)) scan.warnings.push_back(std::move(*warning));
}

// Text typed into the address bar or into a page's fields that the
// profile's stores keep beyond "clear history" (browsers/traces.h), judged
// like any typed prompt and attributed to "<browser> session" or "<browser>
// address bar"; the store it came from is its project.
void scan_typed_traces(browsers::Engine engine, const fs::path& folder, std::string_view browser, AiPromptScan& scan,
                       Deadline deadline) {
  if (!gate_open(scan, deadline)) return;
  for (auto& store : browsers::read_trace_stores(engine, folder)) {
    for (auto& typed : store.typed) {
      if (!gate_open(scan, deadline)) return;
      ++scan.total_prompts_scanned;
      const std::string text = sanitize_utf8(typed.text);
      auto verdict = test_prompt(text, RuleJudge::On);
      if (!verdict) continue;
      const bool session = typed.where == browsers::TypedWhere::Session;
      AiPrompt p;
      p.source = session ? SRC_SESSION : SRC_ADDRESS_BAR;
      p.source_label = std::string(browser) + (session ? " session" : " address bar");
      p.source_emoji = session ? "\U0001F5C2\uFE0F" : "\u2328\uFE0F";
      p.project = std::string(store.store);
      p.prompt = truncate_for_display(text);
      p.timestamp_unix = typed.unix_time;
      p.category = std::move(verdict->category);
      p.category_emoji = std::move(verdict->emoji);
      p.score = verdict->score;
      p.reason = std::move(verdict->reason);
      p.judge = std::move(verdict->judge);
      // Text left in a page's fields is a draft; the address bar's is its own kind.
      p.kind = std::string(session ? KIND_DRAFT : KIND_ADDRESS_BAR_TEXT);
      p.path = store.file.string();
      scan.flagged.push_back(std::move(p));
    }
  }
}

void scan_indexeddb(const ChromiumProfile& profile, AiPromptScan& scan, Deadline deadline) {
  const fs::path root = profile.profile_dir / "IndexedDB";
  if (!path_exists(root)) return;
  for (const auto& entry : entries_newest_first(root)) {
    if (!is_folder(entry)) continue;
    const AiSite* site = indexeddb_site(lower_full(sanitize_utf8(entry.filename().string())));
    if (site == nullptr) continue;
    const std::string label = via(*site, profile.name);
    if (out_of_time(scan, deadline, label)) return;
    if (!scan_leveldb_folder(entry, SourceTag{SRC_INDEXEDDB, label, site->emoji}, scan, deadline)) return;
  }
}

void scan_local_storage(const ChromiumProfile& profile, AiPromptScan& scan, Deadline deadline) {
  const fs::path root = profile.profile_dir / "Local Storage" / "leveldb";
  if (!path_exists(root)) return;
  for (const auto& file : entries_newest_first(root)) {
    if (out_of_time(scan, deadline, profile.name + " Local Storage")) return;
    if (!is_leveldb_file(file) || !stays_in_store(file, root)) continue;
    const auto size = followed_size(file);
    if (!size || *size > MAX_FILE_BYTES) continue;
    ++scan.total_files_scanned;
    ReadBuffer buffer;
    if (!read_whole_file(file, buffer.bytes(), scan_read_limits(deadline))) {
      if (out_of_time(scan, deadline, profile.name + " Local Storage")) return;
      continue;
    }
    const std::string& bytes = buffer.bytes();
    const AiSite* site = local_storage_site(bytes);
    if (site == nullptr) continue;
    const std::string label = via(*site, profile.name);
    // Each decoded entry names its origin, so it goes to that origin's site;
    // the entries of sites that are no AI service are left out.
    const OriginTag origin_site = [&profile](std::string_view origin) -> std::optional<SiteTag> {
      const AiSite* s = first_site_in(origin_host(origin));
      if (s == nullptr) return std::nullopt;
      return SiteTag{via(*s, profile.name), std::string(s->emoji), ""};
    };
    const std::size_t before = scan.flagged.size();
    extract_stored_file(bytes, file.filename().native(), SourceTag{SRC_LOCALSTORAGE, label, site->emoji}, origin_site,
                        scan, deadline);
    set_path(scan.flagged, before, file.string());
  }
}

// The site a cache entry belongs to, by its key: the page that made the
// request (the first site of a double key "1/0/_dk_<top frame> <frame>
// <url>"), else the requested URL. An entry whose key is not in its first
// bytes goes by the first site named there. Host names are ASCII and
// decoding keeps every ASCII byte as it is, so the raw bytes give the same
// answer as their decoded text.
const AiSite* cache_entry_site(std::string_view head) {
  const auto entry = decoders::parse_simple_cache_entry(head);
  if (!entry) return first_site_in(head);
  std::string_view who = entry->url;
  if (const auto dk = entry->key.find("_dk_"); dk != std::string::npos) {
    who = std::string_view(entry->key).substr(dk + 4);
    who = who.substr(0, who.find(' '));
  }
  if (const auto scheme = who.find("://"); scheme != std::string_view::npos) who.remove_prefix(scheme + 3);
  who = who.substr(0, who.find_first_of("/?#"));
  return first_site_in(origin_host(who));
}

bool ends_with_stream0(const fs::path& p) {
  const std::string name = sanitize_utf8(p.filename().string());
  return name.size() >= 2 && std::string_view(name).ends_with("_0");
}

void scan_disk_cache(const ChromiumProfile& profile, AiPromptScan& scan, Deadline deadline) {
  for (const auto& file : list_folder(profile.cache_dir)) {
    if (out_of_time(scan, deadline, profile.name + " disk cache")) return;
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!ends_with_stream0(file) || !stays_in_store(file, profile.cache_dir)) continue;
    const auto head = read_file_head(file, CACHE_HEAD_BYTES);
    if (!head || head->size() < CACHE_MIN_HEAD_BYTES) continue;
    std::uint64_t magic = 0;
    for (int b = 7; b >= 0; --b) magic = (magic << 8) | static_cast<unsigned char>((*head)[static_cast<std::size_t>(b)]);
    if (magic != SIMPLE_CACHE_MAGIC) continue;
    const AiSite* site = cache_entry_site(*head);
    if (site == nullptr) continue;
    const auto size = followed_size(file);
    if (!size || *size > MAX_FILE_BYTES) continue;
    ++scan.total_files_scanned;
    const std::string label = via(*site, profile.name) + " cache";
    ReadBuffer buffer;
    const std::size_t before = scan.flagged.size();
    if (read_whole_file(file, buffer.bytes(), scan_read_limits(deadline)))
      extract_stored_file(buffer.bytes(), file.filename().native(), SourceTag{SRC_HTTPCACHE, label, site->emoji}, {},
                          scan, deadline);
    else if (out_of_time(scan, deadline, label))
      return;
    set_path(scan.flagged, before, file.string());
  }
}

// A BLOB or TEXT column's bytes.
std::optional<std::string_view> column_bytes(const Statement& s, int col) {
  const int type = s.column_type(col);
  if (type != SQLITE_BLOB && type != SQLITE_TEXT) return std::nullopt;
  const void* data = sqlite3_column_blob(s.get(), col);
  const int size = sqlite3_column_bytes(s.get(), col);
  if (data == nullptr || size <= 0) return std::string_view();
  return std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// An AI site's local storage and IndexedDB in a Firefox profile
// ("storage/default/<origin>/ls/data.sqlite", ".../idb/*.sqlite"), each
// database read through a snapshot and each value decoded, then judged like
// any stored text, attributed to the origin's site.
void scan_firefox_site_storage(const fs::path& profile, AiPromptScan& scan, Deadline deadline) {
  for (const auto& origin : list_folder(profile / "storage" / "default")) {
    if (!gate_open(scan, deadline)) return;
    if (!is_folder(origin)) continue;
    const AiSite* site = indexeddb_site(lower_full(sanitize_utf8(origin.filename().string())));
    if (site == nullptr) continue;
    const std::string label = via(*site, "Firefox");
    SnapshotLimits limits;
    limits.deadline = deadline;
    limits.max_bytes = MAX_FILE_BYTES;
    const fs::path ls = origin / "ls" / "data.sqlite";
    if (path_exists(ls) && !is_folder(ls)) {
      Snapshot snap(ls, "cw_ffls_", "data", limits);
      if (snap.ok()) {
        ++scan.total_files_scanned;
        Statement s(snap.db(), "SELECT value, compression_type FROM data");
        while (s.step() && gate_open(scan, deadline)) {
          const auto stored = column_bytes(s, 0);
          if (!stored) continue;
          const auto value = decoders::firefox_local_storage_value(*stored, s.int64(1).value_or(0));
          if (!value.ok) continue;
          const std::size_t before = scan.flagged.size();
          extract_strings_and_classify(value.value, SourceTag{SRC_FF_LOCALSTORAGE, label, site->emoji}, scan, deadline);
          set_path(scan.flagged, before, ls.string());
          for (std::size_t i = before; i < scan.flagged.size(); ++i) scan.flagged[i].kind = std::string(KIND_DRAFT);
        }
      }
    }
    for (const auto& db : list_folder(origin / "idb")) {
      if (!gate_open(scan, deadline)) return;
      if (is_folder(db) || !std::string_view(db.filename().native()).ends_with(".sqlite")) continue;
      Snapshot snap(db, "cw_ffidb_", "idb", limits);
      if (!snap.ok()) continue;
      ++scan.total_files_scanned;
      Statement s(snap.db(), "SELECT data FROM object_data");
      while (s.step() && gate_open(scan, deadline)) {
        const auto stored = column_bytes(s, 0);
        if (!stored) continue;
        const auto clone = decoders::snappy_uncompress_any(*stored);
        if (!clone.ok) continue;
        const std::size_t before = scan.flagged.size();
        for (const auto& text : decoders::spidermonkey_clone_strings(clone.value))
          extract_strings_and_classify(text, SourceTag{SRC_FF_INDEXEDDB, label, site->emoji}, scan, deadline);
        set_path(scan.flagged, before, db.string());
      }
    }
  }
}

// One history store of the traces, read apart from the others.
struct HistoryJob {
  browsers::HistoryStore store;
  std::string prefix;
  std::string_view source;
  AiPromptScan found;
};

}  // namespace

std::string host_projection(std::string_view raw) {
  // ASCII lower-cased; every byte from 0x80 a placeholder.
  static constexpr auto MAP = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c)
      t[static_cast<std::size_t>(c)] = static_cast<char>(c >= 0x80 ? 0x80 : (c >= 'A' && c <= 'Z') ? c + 32 : c);
    return t;
  }();
  std::string out(raw.size(), '\0');
  const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
  const std::size_t n = raw.size();
  std::size_t o = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    out[o++] = MAP[c];
    if (c == 0xC4 || c == 0xE2) [[unlikely]] {
      if (c == 0xC4 && i + 1 < n && p[i + 1] == 0xB0) {
        out[o - 1] = 'i';  // U+0130 lower-cases to "i" and U+0307; the 0xB0 stands for the mark
      } else if (c == 0xE2 && i + 2 < n && p[i + 1] == 0x84 && p[i + 2] == 0xAA) {
        out[o - 1] = 'k';  // U+212A KELVIN SIGN lower-cases to "k"
        i += 2;
      }
    }
  }
  out.resize(o);
  return out;
}

const AiSite* local_storage_site(std::string_view raw_bytes) {
  const std::string text = host_projection(raw_bytes);
  const std::string_view lowered_text(text);
  const AiSite* best = nullptr;
  std::size_t best_count = 0;
  for (const auto& site : AI_SITES) {
    std::size_t count = 0;
    for (auto pos = lowered_text.find(site.host); pos != std::string_view::npos;
         pos = lowered_text.find(site.host, pos + site.host.size()))
      ++count;
    if (count >= best_count) {
      best_count = count;
      best = &site;
    }
  }
  return best_count == 0 ? nullptr : best;
}

const AiSite* indexeddb_site(std::string_view lowered_name) {
  // Chromium names these folders after the origin with the dots kept
  // ("https_claude.ai_0.indexeddb.leveldb"); some builds and tools write
  // them with underscores. Either form matches.
  for (const auto& site : AI_SITES) {
    std::string underscored(site.host);
    for (char& c : underscored)
      if (c == '.') c = '_';
    if (lowered_name.find(underscored) != std::string_view::npos ||
        lowered_name.find(site.host) != std::string_view::npos)
      return &site;
  }
  return nullptr;
}

void scan_browser_ai(AiPromptScan& scan, Deadline deadline) {
  using browsers::BrowserKind;
  const auto profiles = chromium_profiles();
  // Every history store is read at once, side by side (each read is a copy
  // and one sorted statement, bounded by the deadline); their findings and
  // warnings are taken in the order the stores were always visited, so the
  // result is that of reading them one after another.
  constexpr std::size_t NONE = SIZE_MAX;
  std::vector<HistoryJob> jobs;
  std::vector<std::size_t> chromium_job(profiles.size(), NONE);
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const fs::path history = profiles[i].profile_dir / "History";
    if (!path_exists(history)) continue;
    chromium_job[i] = jobs.size();
    jobs.push_back({{browsers::Engine::Chromium, history, profiles[i].name, profiles[i].profile},
                    "cw_aihist_" + profiles[i].name + "_", SRC_HISTORY, {}});
  }
  const std::size_t first_safari = jobs.size();
  for (const auto& profile : browsers::installed_profiles(BrowserKind::Safari)) {
    const fs::path history = browsers::history_database(BrowserKind::Safari, profile);
    if (path_exists(history)) jobs.push_back({{browsers::Engine::Safari, history, "Safari", {}}, "cw_safari_", SRC_SAFARI, {}});
  }
  const std::size_t first_firefox = jobs.size();
  for (const auto& profile : browsers::installed_profiles(BrowserKind::Firefox)) {
    const fs::path places = profile.folder / browsers::FIREFOX_HISTORY_FILE;
    if (!path_exists(places)) continue;
    // The snapshot is named after the profile's folder (one plain name), never
    // after the name profiles.ini gives it.
    const std::string folder = sanitize_utf8(profile.folder.filename().native());
    jobs.push_back({{browsers::Engine::Firefox, places, "Firefox", profile.name}, "cw_ff_" + folder + "_", SRC_FIREFOX, {}});
  }
  run_spread(jobs.size(), [&](std::size_t i) {
    read_history(jobs[i].store, jobs[i].prefix, jobs[i].source, jobs[i].found, deadline);
  });

  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const ChromiumProfile& profile = profiles[i];
    if (chromium_job[i] != NONE) merge_into(scan, std::move(jobs[chromium_job[i]].found));
    if (out_of_time(scan, deadline, profile.name + " AI-site traces")) continue;
    scan_indexeddb(profile, scan, deadline);
    scan_local_storage(profile, scan, deadline);
    if (!profile.cache_dir.empty() && is_folder(profile.cache_dir)) scan_disk_cache(profile, scan, deadline);
    scan_typed_traces(browsers::Engine::Chromium, profile.profile_dir, profile.name, scan, deadline);
  }
  // Safari's and Firefox's histories only while the candidate list has room.
  auto take = [&](std::size_t from, std::size_t to, std::string_view label) {
    if (from == to) return;
    if (at_cap(scan)) return scan.cuts.note(Cut::CandidateCap, label);
    for (std::size_t i = from; i < to; ++i) merge_into(scan, std::move(jobs[i].found));
  };
  take(first_safari, first_firefox, "Safari history");
  take(first_firefox, jobs.size(), "Firefox history");
  // Then what each Firefox profile keeps beside its history: typed text in
  // its kept stores and the AI sites' storage.
  for (const auto& profile : browsers::installed_profiles(BrowserKind::Firefox)) {
    if (!path_exists(profile.folder / browsers::FIREFOX_HISTORY_FILE)) continue;
    if (out_of_time(scan, deadline, "Firefox AI-site traces")) return;
    scan_typed_traces(browsers::Engine::Firefox, profile.folder, "Firefox", scan, deadline);
    scan_firefox_site_storage(profile.folder, scan, deadline);
  }
}

}  // namespace cw::prompt_scan
