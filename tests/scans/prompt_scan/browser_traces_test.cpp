// Browser traces of AI sites: histories (Chromium family, Safari, Firefox),
// IndexedDB, local storage and the simple disk cache.
#include "scans/prompt_scan/browser_traces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "base/text.h"
#include "decoders/format_writers.h"
#include "base/json.h"
#include "browsers/times.h"

#include "prompt_fixture.h"
#include "browsers/catalog.h"

namespace cw::prompt_scan {
namespace {

using fixtures::chromium_time;
using browsers::chromium_time_to_unix;
using browsers::firefox_time_to_unix;
using browsers::safari_time_to_unix;
using platform::Loc;
using testing::DEBT_PROMPT;
using testing::framed;
using testing::LEGAL_PROMPT;
using testing::THERAPY_PROMPT;

// Fixture whose tests each lay out browser stores under the test home from PromptHome, call scan()
// once and check the returned counts, flagged prompts and warnings; home_->tmp_entries() then
// shows whether the scan left anything behind in its temporary folder.
class BrowserTraces : public testing::PromptHome {
 protected:
  // Fills a fresh AiPromptScan through scan_browser_ai; the far default deadline lets every store
  // be read, and a past deadline shows what is skipped.
  AiPromptScan scan(Deadline deadline = testing::far_deadline()) {
    AiPromptScan result;
    scan_browser_ai(result, deadline);
    return result;
  }

  // A simple-cache entry file: the magic number, a header, the key (the
  // request URL) and the body.
  static std::string cache_entry(std::string_view url, std::string_view body, std::uint64_t magic = SIMPLE_CACHE_MAGIC) {
    // Bytes are laid out in order: 8 of magic, 4 of header, 4 for the key length, 8 filler bytes
    // of 0x11, the "1/0/_dk_" prefix with the URL, the body, then 16 zero bytes.
    std::string out;
    // The magic goes out low byte first, so 0x...31 ends up as the first byte of the file.
    for (int i = 0; i < 8; ++i) out += static_cast<char>((magic >> (8 * i)) & 0xFF);
    out += std::string("\x05\0\0\0", 4);
    // Only the low byte of the URL length is written and the next three are zero, so this holds
    // only for URLs under 256 bytes; the chatgpt.com URL below is 46 bytes, stored as 0x2E.
    out += static_cast<char>(url.size());
    out += std::string(3, '\0');
    out += std::string(8, '\x11');
    out += "1/0/_dk_";
    out += url;
    out += body;
    out += std::string(16, '\0');
    return out;
  }
};

// Chromium history: a row is scanned when its URL is on an AI site and flagged only when its title
// is judged sensitive; each browser of the family is read from its own data location.
TEST_F(BrowserTraces, ChromiumHistoryTitlesOfAiSites) {
  {
    // data_location returns an optional; the fixture home is expected to provide one for every
    // browser used here.
    auto db = fixtures::create_chromium_history(*browsers::data_location(browsers::BrowserKind::Chrome) / "Default" / "History");
    fixtures::add_chromium_url(db, {"https://chatgpt.com/c/abc", THERAPY_PROMPT, 1, chromium_time(1700000000)});
    fixtures::add_chromium_url(db, {"https://claude.ai/new", "Claude", 1, chromium_time(1700000100)});
    // A last_visit_time of 0 still gives a flagged row, but with no timestamp.
    fixtures::add_chromium_url(db, {"https://chat.openai.com/c/1", LEGAL_PROMPT, 1, 0});
    // A visit with no title counts as scanned but has nothing to judge.
    fixtures::add_chromium_url(db, {"https://www.perplexity.ai/search/x", std::nullopt, 1, chromium_time(1700000200)});
    // example.com is not an AI site, so this visit is neither counted nor flagged, even though its
    // title is sensitive.
    fixtures::add_chromium_url(db, {"https://example.com/", DEBT_PROMPT, 1, chromium_time(1700000300)});
    db.close();
    auto brave = fixtures::create_chromium_history(*browsers::data_location(browsers::BrowserKind::Brave) / "Default" / "History");
    fixtures::add_chromium_url(brave, {"https://gemini.google.com/app/1", DEBT_PROMPT, 1, chromium_time(1600000000)});
    brave.close();
  }
  const auto result = scan();
  EXPECT_EQ(result.total_prompts_scanned, 5u);  // every visit to an AI site, titled or not
  // Three rows are flagged: the therapy and legal titles in Chrome and the debt title in Brave;
  // "Claude" is a plain title and is not flagged.
  ASSERT_EQ(result.flagged.size(), 3u);
  const auto& chatgpt = result.flagged[0];
  EXPECT_EQ(chatgpt.source, "browser_ai_history");
  EXPECT_EQ(chatgpt.source_label, "ChatGPT (web) via Chrome");
  EXPECT_EQ(chatgpt.source_emoji, "\U0001F4AD");
  EXPECT_EQ(chatgpt.project, "Web conversation title");
  EXPECT_EQ(chatgpt.prompt, THERAPY_PROMPT);
  EXPECT_EQ(chatgpt.timestamp_unix, 1700000000);
  EXPECT_EQ(chatgpt.category, "Therapy / mental health");
  EXPECT_EQ(chatgpt.score, 9);
  // chat.openai.com is labelled ChatGPT, the same as chatgpt.com.
  EXPECT_EQ(result.flagged[1].source_label, "ChatGPT (web) via Chrome");
  EXPECT_EQ(result.flagged[1].timestamp_unix, std::nullopt);  // last_visit_time 0
  EXPECT_EQ(result.flagged[2].source_label, "Gemini (web) via Brave");
  EXPECT_EQ(result.flagged[2].timestamp_unix, 1600000000);
  // Copies of the databases made while reading must be gone by the time scan() returns.
  EXPECT_TRUE(home_->tmp_entries().empty());
}

// An IndexedDB folder is read only when its name, with dots or underscores in any case, names an
// AI site; only its .log and .ldb files are scanned.
TEST_F(BrowserTraces, IndexedDbFoldersMatchTheHostWithDotsOrUnderscores) {
  const fs::path idb = *browsers::data_location(browsers::BrowserKind::Chrome) / "Default" / "IndexedDB";
  // Chromium's own naming keeps the dots of the origin.
  write(idb / "https_claude.ai_0.indexeddb.leveldb" / "000003.log", framed(LEGAL_PROMPT));
  write(idb / "https_claude.ai_0.indexeddb.leveldb" / "LOG", framed(DEBT_PROMPT));
  write(idb / "https_claude.ai_0.indexeddb.leveldb" / "MANIFEST-000001", framed(DEBT_PROMPT));
  write(idb / "HTTPS_GEMINI_GOOGLE_COM_0.indexeddb.leveldb" / "000005.ldb", framed(THERAPY_PROMPT));
  write(idb / "https_example.com_0.indexeddb.leveldb" / "000003.log", framed(DEBT_PROMPT));
  write(idb / "https_claude.ai_0.indexeddb.blob", framed(DEBT_PROMPT));  // a file, not a folder
  const auto result = scan();
  // The two files are claude's 000003.log and gemini's 000005.ldb; LOG, MANIFEST, example.com's
  // folder and the .blob file are not counted.
  EXPECT_EQ(result.total_files_scanned, 2u);
  ASSERT_EQ(result.flagged.size(), 2u);
  // The order of the two folders is not fixed, so the labels are sorted before they are compared.
  std::vector<std::string> labels{result.flagged[0].source_label, result.flagged[1].source_label};
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"Claude (web) via Chrome", "Gemini (web) via Chrome"}));
  EXPECT_EQ(result.flagged[0].source, "browser_ai_indexeddb");
  EXPECT_EQ(result.flagged[0].project, std::nullopt);
}

// Each Local Storage file gets one site label, chosen by counting the origins it mentions.
TEST_F(BrowserTraces, LocalStorageFileGoesToTheMostMentionedSite) {
  const fs::path ls = *browsers::data_location(browsers::BrowserKind::Edge) / "Default" / "Local Storage" / "leveldb";
  // One mention each: the later site of the table wins.
  write(ls / "000003.log", "_https://claude.ai\0\x01k" + framed(LEGAL_PROMPT) + "_https://www.perplexity.ai\0\x01k");
  // Host names are counted case-insensitively.
  write(ls / "000005.ldb", "_HTTPS://CLAUDE.AI\0_https://claude.ai\0_https://poe.com\0" + framed(THERAPY_PROMPT));
  // A file that mentions no AI site is still counted as scanned, but its prompt is not flagged.
  write(ls / "000007.ldb", "_https://example.com\0" + framed(DEBT_PROMPT));
  // MANIFEST files are skipped, so this debt prompt is neither counted nor flagged.
  write(ls / "MANIFEST-000001", "_https://claude.ai\0" + framed(DEBT_PROMPT));
  const auto result = scan();
  // The scanned files are 000003.log, 000005.ldb and 000007.ldb.
  EXPECT_EQ(result.total_files_scanned, 3u);
  ASSERT_EQ(result.flagged.size(), 2u);
  for (const auto& p : result.flagged) {
    EXPECT_EQ(p.source, "browser_ai_localstorage");
    if (p.prompt == LEGAL_PROMPT) EXPECT_EQ(p.source_label, "Perplexity (web) via Edge");
    else EXPECT_EQ(p.source_label, "Claude (web) via Edge");
  }
}

// A cache file is read only when its name is a hex hash ending in _0, it is a regular file, it has
// the simple-cache magic and its head names an AI site.
TEST_F(BrowserTraces, DiskCacheEntriesAreJudgedByNameMagicAndHead) {
  const fs::path cache = *browsers::cache_location(browsers::BrowserKind::Chrome) / "Default" / "Cache" / "Cache_Data";
  // The Chrome profile folder is created with no stores in it, next to the cache.
  fs::create_directories(*browsers::data_location(browsers::BrowserKind::Chrome) / "Default");
  const std::string url = "https://chatgpt.com/backend-api/conversation/1";
  write(cache / "0a1b2c3d4e5f6a7b_0", cache_entry(url, framed(DEBT_PROMPT)));
  // The _1 suffix marks another stream of the same entry, so the name alone rules this file out.
  write(cache / "1a1b2c3d4e5f6a7b_1", cache_entry(url, framed(LEGAL_PROMPT)));
  // This magic differs from SIMPLE_CACHE_MAGIC, so the entry is rejected.
  write(cache / "2a1b2c3d4e5f6a7b_0", cache_entry(url, framed(LEGAL_PROMPT), 0xfcfb6d1ba7725c31ULL));
  // Cut to 31 bytes, the file ends before its key.
  write(cache / "3a1b2c3d4e5f6a7b_0", cache_entry(url, "").substr(0, 31));
  // chatgpt.com appears only after 5000 zero bytes, which is past the head that is examined, and
  // the URL is example.com; the entry is not counted.
  write(cache / "4a1b2c3d4e5f6a7b_0", cache_entry("https://example.com/x", std::string(5000, '\0') + "chatgpt.com" +
                                                                               framed(LEGAL_PROMPT)));
  // "index" is not an entry name, even though its content is a valid entry.
  write(cache / "index", cache_entry(url, framed(LEGAL_PROMPT)));
  // A FIFO must be passed over; opening it for reading would wait for a writer.
  make_fifo(cache / "5a1b2c3d4e5f6a7b_0");
  const auto result = scan();
  EXPECT_EQ(result.total_files_scanned, 1u);
  ASSERT_EQ(result.flagged.size(), 1u);
  EXPECT_EQ(result.flagged[0].source, "browser_ai_httpcache");
  EXPECT_EQ(result.flagged[0].source_label, "ChatGPT (web) via Chrome cache");
  EXPECT_EQ(result.flagged[0].prompt, DEBT_PROMPT);
}

// An entry belongs to the page that made the request (the first site of
// the double key), not to a site its URL or body names.
TEST_F(BrowserTraces, DiskCacheEntryGoesToThePageThatMadeTheRequest) {
  // Attribution follows the double key "1/0/_dk_<top site> <frame site> <url>": the first site
  // decides, and a plain key is judged by its URL.
  const fs::path cache = *browsers::cache_location(browsers::BrowserKind::Chrome) / "Default" / "Cache" / "Cache_Data";
  fs::create_directories(*browsers::data_location(browsers::BrowserKind::Chrome) / "Default");
  namespace w = decoders::testing;
  const std::vector<std::string> ok = {"HTTP/1.1 200 OK", "Content-Type: text/plain"};
  write(cache / "0a1b2c3d4e5f6a7b_0",
        w::simple_cache_file({"1/0/_dk_https://claude.ai https://claude.ai https://api.example.net/answer",
                              framed(DEBT_PROMPT), ok}));
  // Here the top site is news.example, so neither the chatgpt.com script URL nor the body's
  // mention of chatgpt.com makes this entry count; it is not scanned or flagged.
  write(cache / "1a1b2c3d4e5f6a7b_0",
        w::simple_cache_file({"1/0/_dk_https://news.example https://news.example https://chatgpt.com/widget.js",
                              framed(LEGAL_PROMPT + " at chatgpt.com"), ok}));
  write(cache / "2a1b2c3d4e5f6a7b_0",
        w::simple_cache_file({"https://www.perplexity.ai/search/1", framed(THERAPY_PROMPT), ok}));
  const auto result = scan();
  // Only the claude.ai entry and the perplexity.ai entry are counted.
  EXPECT_EQ(result.total_files_scanned, 2u);
  std::map<std::string, std::string> label_of;
  for (const auto& p : result.flagged) label_of[p.prompt] = p.source_label;
  EXPECT_EQ(label_of, (std::map<std::string, std::string>{{DEBT_PROMPT, "Claude (web) via Chrome cache"},
                                                          {THERAPY_PROMPT, "Perplexity (web) via Chrome cache"}}));
}

// Safari's one history database and the places.sqlite of every folder under Firefox's Profiles are
// read, and their visit times are converted to Unix seconds.
TEST_F(BrowserTraces, SafariAndEveryFirefoxProfile) {
  {
    auto safari = fixtures::create_safari_history(*browsers::data_location(browsers::BrowserKind::Safari));
    // The item is created with a visit count of 2, and both visits are added below.
    const auto item = fixtures::add_safari_item(safari, "https://claude.ai/chat/1", 2);
    // The fraction .75 is dropped, which gives 1700000000 below.
    fixtures::add_safari_visit(safari, item, fixtures::safari_time(1700000000.75), THERAPY_PROMPT);
    // The untitled visit is still counted, which brings Safari's share of the 4 scanned rows to 2.
    fixtures::add_safari_visit(safari, item, fixtures::safari_time(1700000100), std::nullopt);
    safari.close();
    const fs::path profiles = *browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles";
    for (const char* name : {"abcd.default-release", "efgh.dev-edition"}) {
      auto ff = fixtures::create_firefox_places(profiles / name / "places.sqlite");
      fixtures::add_firefox_place(ff, {"https://poe.com/chat/" + std::string(name), LEGAL_PROMPT + " " + name, 1,
                                       fixtures::firefox_time(1690000000)});
      // Rows without a visit date are skipped whole, so character.ai does not count toward the
      // total.
      fixtures::add_firefox_place(ff, {"https://character.ai/chat", DEBT_PROMPT, 1, std::nullopt});
      ff.close();
    }
  }
  const auto result = scan();
  EXPECT_EQ(result.total_prompts_scanned, 4u);  // Firefox rows without a visit date are not read
  ASSERT_EQ(result.flagged.size(), 3u);
  // Safari results come before Firefox results.
  EXPECT_EQ(result.flagged[0].source, "safari_history");
  EXPECT_EQ(result.flagged[0].source_label, "Claude (web) via Safari");
  EXPECT_EQ(result.flagged[0].timestamp_unix, 1700000000);
  for (int i : {1, 2}) {
    EXPECT_EQ(result.flagged[i].source, "firefox_history");
    EXPECT_EQ(result.flagged[i].source_label, "Poe (web) via Firefox");
    EXPECT_EQ(result.flagged[i].timestamp_unix, 1690000000);
  }
  EXPECT_NE(result.flagged[1].prompt, result.flagged[2].prompt);
  EXPECT_TRUE(home_->tmp_entries().empty());
}

// Text typed into the address bar that its stores keep is judged like any
// typed prompt and named after the browser and the store; a typed prefix of
// it is not judged apart, and plain words are scanned but not flagged.
TEST_F(BrowserTraces, TypedAddressBarTextIsJudgedAndAttributed) {
  {
    const fs::path profile = *browsers::data_location(browsers::BrowserKind::Chrome) / "Default";
    auto sc = fixtures::create_db(profile / "Shortcuts",
                                  "CREATE TABLE omni_box_shortcuts (id VARCHAR PRIMARY KEY, text VARCHAR, url VARCHAR, "
                                  "contents VARCHAR, last_access_time INTEGER);");
    const std::string q = "INSERT INTO omni_box_shortcuts VALUES (?1, ?2, 'https://search.test/', '', ?3)";
    // A 12-character prefix of the therapy text, stored as its own row, must not turn into a
    // second flagged prompt.
    sc.run(q, {"1", THERAPY_PROMPT.substr(0, 12), chromium_time(1700000000)});
    // The full text carries the later access time, and that time is what the flagged row reports.
    sc.run(q, {"2", THERAPY_PROMPT, chromium_time(1700000100)});
    // "weather" is scanned but is not sensitive.
    sc.run(q, {"3", "weather", chromium_time(1700000200)});
    sc.close();
    auto ff = fixtures::create_firefox_places(*browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles" /
                                              "abcd.default-release" / "places.sqlite");
    // The Firefox input-history row takes its time from the visit date of the place it points to,
    // 1690000000.
    const auto place = fixtures::add_firefox_place(ff, {"https://search.test/?q=1", "", 1, fixtures::firefox_time(1690000000)});
    ff.run("INSERT INTO moz_inputhistory VALUES (?1, ?2, 1)", {place, LEGAL_PROMPT});
    ff.close();
  }
  const auto result = scan();
  // Only address-bar results are collected, in the order the scan reports them: Chrome, then
  // Firefox.
  std::vector<const AiPrompt*> typed;
  for (const auto& p : result.flagged)
    if (p.source == "browser_address_bar") typed.push_back(&p);
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0]->source_label, "Chrome address bar");
  EXPECT_EQ(typed[0]->project, "Address-bar shortcuts");
  EXPECT_EQ(typed[0]->prompt, THERAPY_PROMPT);
  EXPECT_EQ(typed[0]->timestamp_unix, 1700000100);
  EXPECT_EQ(typed[1]->source_label, "Firefox address bar");
  EXPECT_EQ(typed[1]->project, "Typed address-bar text");
  EXPECT_EQ(typed[1]->timestamp_unix, 1690000000);
  for (const AiPrompt* p : typed) {
    EXPECT_EQ(p->kind, KIND_ADDRESS_BAR_TEXT);  // not counted among the prompts typed into a chat
    EXPECT_FALSE(p->path.empty());
  }
  EXPECT_GE(result.total_prompts_scanned, 3u);  // the therapy text, "weather" and the legal text
  EXPECT_TRUE(home_->tmp_entries().empty());
}

// A damaged history store is named in a warning with SQLite's error; the
// sound stores beside it are still read.
TEST_F(BrowserTraces, DamagedHistoryStoresAreNamedAndTheRestStillRead) {
  // Each kind of damage gets a fresh home: TearDown and SetUp clear what the previous round wrote.
  for (const fixtures::Damage how : fixtures::ALL_DAMAGE) {
    SCOPED_TRACE(fixtures::damage_name(how));
    testing::PromptHome::TearDown();
    testing::PromptHome::SetUp();
    const fs::path chrome = (*browsers::data_location(browsers::BrowserKind::Chrome) / "Default") / "History";
    const fs::path firefox = (*browsers::data_location(browsers::BrowserKind::Firefox) / "Profiles") / "abcd.default-release" / "places.sqlite";
    {
      auto db = fixtures::create_chromium_history(chrome);
      // The 3000 inserts run in one transaction and commit together.
      db.begin();
      for (int i = 0; i < 3000; ++i)
        fixtures::add_chromium_url(db, {"https://chatgpt.com/c/" + std::to_string(i), THERAPY_PROMPT, 1,
                                        chromium_time(1700000000)});
      db.commit();
      db.close();
      auto ff = fixtures::create_firefox_places(firefox);
      ff.begin();
      for (int i = 0; i < 3000; ++i)
        fixtures::add_firefox_place(ff, {"https://poe.com/chat/" + std::to_string(i), LEGAL_PROMPT, 1,
                                         fixtures::firefox_time(1690000000)});
      ff.commit();
      ff.close();
      auto safari = fixtures::create_safari_history(*browsers::data_location(browsers::BrowserKind::Safari));
      fixtures::add_safari_visit(safari, fixtures::add_safari_item(safari, "https://claude.ai/chat/1", 1),
                                 fixtures::safari_time(1700000000), DEBT_PROMPT);
      safari.close();
    }
    // Damage is aimed at the named table of each store; Safari's store is left whole.
    fixtures::damage_file(chrome, how, "urls");
    fixtures::damage_file(firefox, how, "moz_places");
    const auto result = scan();
    // One warning for each damaged store, Chrome first and then Firefox, in the form "read
    // <browser> <path under the profile root>: <SQLite message>".
    ASSERT_EQ(result.warnings.size(), 2u);
    for (const auto& [w, store] : {std::pair{result.warnings[0], std::string("read Chrome Default/History: ")},
                                   std::pair{result.warnings[1], std::string("read Firefox abcd.default-release/places.sqlite: ")}}) {
      ASSERT_TRUE(w.starts_with(store)) << w;
      const std::string error = w.substr(store.size());
      // Which of the two SQLite messages appears depends on the kind of damage, so either one is
      // accepted.
      EXPECT_TRUE(error == "file is not a database" || error == "database disk image is malformed") << w;
    }
    // The warnings pass into the JSON report unchanged and in the same order.
    EXPECT_EQ(dump_json(to_json(result)["warnings"]), dump_json(Json(result.warnings)));
    const bool safari_read = std::any_of(result.flagged.begin(), result.flagged.end(),
                                         [](const AiPrompt& p) { return p.source == "safari_history"; });
    EXPECT_TRUE(safari_read);
    EXPECT_TRUE(home_->tmp_entries().empty());
  }
}

// Once the deadline has passed, not one history row, IndexedDB file or Safari visit is read.
TEST_F(BrowserTraces, NothingIsReadOnceTheDeadlineHasPassed) {
  auto db = fixtures::create_chromium_history(*browsers::data_location(browsers::BrowserKind::Chrome) / "Default" / "History");
  fixtures::add_chromium_url(db, {"https://chatgpt.com/c/abc", THERAPY_PROMPT, 1, chromium_time(1700000000)});
  db.close();
  write(*browsers::data_location(browsers::BrowserKind::Chrome) / "Default" / "IndexedDB" / "https_claude.ai_0.indexeddb.leveldb" / "000003.log",
        framed(LEGAL_PROMPT));
  auto safari = fixtures::create_safari_history(*browsers::data_location(browsers::BrowserKind::Safari));
  fixtures::add_safari_visit(safari, fixtures::add_safari_item(safari, "https://claude.ai/", 1), 1.0, THERAPY_PROMPT);
  safari.close();
  const auto result = scan(testing::past_deadline());
  EXPECT_EQ(result.total_prompts_scanned, 0u);
  EXPECT_EQ(result.total_files_scanned, 0u);
  EXPECT_TRUE(result.flagged.empty());
}

// Counts non-overlapping matches, since each search resumes just past the previous match: "aaaa"
// with "aa" gives 2.
std::size_t occurrences(std::string_view text, std::string_view host) {
  std::size_t n = 0;
  for (auto pos = text.find(host); pos != std::string_view::npos; pos = text.find(host, pos + host.size())) ++n;
  return n;
}

// A property test: for every AI site, host_projection must report the same count that full
// lowercasing of the UTF-8-sanitized text gives.
TEST(HostProjection, CountsHostsAsTheDecodedLowerCasedTextDoes) {
  const std::vector<std::string> pieces = {
      "claude.ai", "CLAUDE.AI", "chatgpt.com", "CHATGPT.COM", "poe.com", "phind.com", "you.com", "character.ai",
      "\u0130",         // capital I with dot above: lower-cases to "i" and a combining mark
      "\u212a",         // Kelvin sign: lower-cases to "k"
      "\u00c9\u00e9",  // other non-ASCII letters
      "\xc4", "\xe2\x84", "\xff\xfe", "\xb0", "\xaa", ".", "a", "i", "k", "\0"};
  // A fixed seed keeps the 2000 random strings the same on every run.
  std::mt19937 rng(99);
  for (int round = 0; round < 2000; ++round) {
    std::string raw;
    // Each string joins 1 to 12 pieces, mixing hosts in both cases, letters whose lowercasing
    // changes length, and broken UTF-8 bytes.
    for (std::size_t k = 1 + rng() % 12; k > 0; --k) raw += pieces[rng() % pieces.size()];
    const std::string expected_text = lower_full(sanitize_utf8(raw));
    const std::string projected = host_projection(raw);
    for (const auto& site : AI_SITES)
      ASSERT_EQ(occurrences(projected, site.host), occurrences(expected_text, site.host))
          << site.host << " in " << ::testing::PrintToString(raw);
  }
  // The two special characters, spelled out.
  EXPECT_EQ(occurrences(host_projection("CLAUDE.A\u0130"), "claude.ai"), 1u);
  EXPECT_EQ(occurrences(host_projection("ph\u0130nd.com"), "phind.com"), 0u);
  EXPECT_EQ(host_projection("\u212a"), "k");
}

// Each store's time is mapped to Unix seconds; zero, negative and NaN inputs give no time.
TEST(HistoryTimes, ConvertEachStoresTimeBase) {
  EXPECT_EQ(chromium_time_to_unix(0), std::nullopt);
  EXPECT_EQ(chromium_time_to_unix(-5), std::nullopt);
  // Chromium counts microseconds from an epoch 11,644,473,600 s before Unix: 13,344,473,600 s −
  // 11,644,473,600 s = 1,700,000,000.
  EXPECT_EQ(chromium_time_to_unix(13'344'473'600'000'000), 1'700'000'000);
  // The epoch is subtracted while still in microseconds, giving −11,644,473,599,999,999 µs, which
  // truncates to −11,644,473,599 rather than −11,644,473,600.
  EXPECT_EQ(chromium_time_to_unix(1), -11'644'473'599);  // truncated toward zero
  EXPECT_EQ(safari_time_to_unix(0.0), std::nullopt);
  EXPECT_EQ(safari_time_to_unix(std::nan("")), std::nullopt);
  // Safari seconds are offset by 978,307,200; the 0.9 fraction is dropped, while an exact 0.0 is
  // treated as missing.
  EXPECT_EQ(safari_time_to_unix(0.9), 978'307'200);
  // Values beyond the int64 range are clamped to its maximum.
  EXPECT_EQ(safari_time_to_unix(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(firefox_time_to_unix(0), std::nullopt);
  // Firefox stores Unix microseconds; the 999,999 µs remainder is dropped.
  EXPECT_EQ(firefox_time_to_unix(1'700'000'000'999'999), 1'700'000'000);
}

}  // namespace
}  // namespace cw::prompt_scan
