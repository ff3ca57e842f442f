// The stores that outlive "clear history": counts, newest times, samples and
// typed text of each Chromium and Firefox store, session files included, and
// damaged stores named.
#include "browsers/traces.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "fixtures/browser_fixtures.h"
#include "fixtures/browser_schemas.h"

namespace cw::browsers {
namespace {

using namespace cw::fixtures;
constexpr std::int64_t T0 = 1700000000;

const TraceStore* find(const std::vector<TraceStore>& stores, std::string_view label) {
  for (const auto& s : stores)
    if (s.store == label) return &s;
  return nullptr;
}

std::vector<std::string> typed_texts(const TraceStore& s) {
  std::vector<std::string> out;
  for (const auto& t : s.typed) out.push_back(t.text);
  return out;
}

// ---- SNSS and mozLz4 writers, after the layouts the decoders' headers give.
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void pad4(std::string& out, std::size_t from) {
  while ((out.size() - from) % 4) out.push_back('\0');
}
std::string utf16(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

// One navigation command: tab, index, URL, title, a page state holding
// `form_value` as UTF-16, and the time.
std::string navigation_command(std::uint8_t id, int tab, int index, const std::string& url, const std::string& title,
                               const std::string& form_value, std::int64_t chromium_time) {
  std::string p;
  put32(p, 0);  // payload size, patched below
  const std::size_t body = p.size();
  put32(p, static_cast<std::uint32_t>(tab));
  put32(p, static_cast<std::uint32_t>(index));
  put32(p, static_cast<std::uint32_t>(url.size()));
  p += url;
  pad4(p, body);
  put32(p, static_cast<std::uint32_t>(title.size()));
  p += utf16(title);
  pad4(p, body);
  std::string state = "\x02\x00\x00\x00" + utf16("\n\r?% WebKit serialized form state version 8 \n\r=&") +
                      std::string("\0\0", 2) + utf16("textarea") + std::string("\0\0", 2) + utf16(form_value);
  put32(p, static_cast<std::uint32_t>(state.size()));
  p += state;
  pad4(p, body);
  put32(p, 1);  // transition
  put32(p, 0);  // type mask
  put32(p, 0);  // referrer ""
  put32(p, 0);  // referrer policy
  put32(p, 0);  // original URL ""
  put32(p, 0);  // user-agent override
  put64(p, static_cast<std::uint64_t>(chromium_time));
  const std::uint32_t size = static_cast<std::uint32_t>(p.size() - body);
  for (int i = 0; i < 4; ++i) p[static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  std::string cmd;
  const std::uint16_t total = static_cast<std::uint16_t>(p.size() + 1);
  cmd.push_back(static_cast<char>(total & 0xFF));
  cmd.push_back(static_cast<char>(total >> 8));
  cmd.push_back(static_cast<char>(id));
  return cmd + p;
}

std::string snss(const std::vector<std::string>& commands) {
  std::string out = "SNSS";
  put32(out, 3);
  for (const auto& c : commands) out += c;
  return out;
}

std::string mozlz4(const std::string& text) {
  std::string out("mozLz40\0", 8);
  put32(out, static_cast<std::uint32_t>(text.size()));
  std::string block(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(text.size()))), '\0');
  const int n = LZ4_compress_default(text.data(), block.data(), static_cast<int>(text.size()), static_cast<int>(block.size()));
  block.resize(static_cast<std::size_t>(n));
  return out + block;
}

TEST(Traces, ChromiumStoresAreCountedSampledAndTypedTextKept) {
  FixtureHome home;
  const fs::path profile = home.home() / "chromium" / "Default";
  {
    auto sc = create_db(profile / "Shortcuts",
                        "CREATE TABLE omni_box_shortcuts (id VARCHAR PRIMARY KEY, text VARCHAR, fill_into_edit VARCHAR, "
                        "url VARCHAR, contents VARCHAR, description VARCHAR, last_access_time INTEGER, number_of_hits INTEGER);");
    const std::string q = "INSERT INTO omni_box_shortcuts VALUES (?1, ?2, '', ?3, ?4, '', ?5, 1)";
    sc.run(q, {"1", "how do i tell my", "https://chat.test/", "chat.test", chromium_time(T0)});
    sc.run(q, {"2", "how do i tell my boss i am pregnant", "https://chat.test/", "chat.test", chromium_time(T0 + 60)});
    sc.run(q, {"3", "wea", "https://weather.test/", "weather.test", chromium_time(T0 - 60)});
    auto nap = create_db(profile / "Network Action Predictor",
                         "CREATE TABLE network_action_predictor (id TEXT PRIMARY KEY, user_text TEXT, url TEXT, "
                         "number_of_hits INTEGER, number_of_misses INTEGER);");
    nap.run("INSERT INTO network_action_predictor VALUES ('a', 'bank', 'https://bank.test/', 3, 0)", {});
    nap.run("INSERT INTO network_action_predictor VALUES ('b', 'ban', 'https://bank.test/', 1, 0)", {});
    auto fav = create_db(profile / "Favicons",
                         "CREATE TABLE icon_mapping (id INTEGER PRIMARY KEY, page_url LONGVARCHAR NOT NULL, icon_id INTEGER);"
                         "CREATE TABLE favicon_bitmaps (id INTEGER PRIMARY KEY, icon_id INTEGER NOT NULL, last_updated INTEGER DEFAULT 0);");
    fav.run("INSERT INTO icon_mapping (page_url, icon_id) VALUES ('https://clinic.test/results', 1)", {});
    fav.run("INSERT INTO icon_mapping (page_url, icon_id) VALUES ('https://news.test/', 2)", {});
    fav.run("INSERT INTO favicon_bitmaps (icon_id, last_updated) VALUES (1, ?1)", {chromium_time(T0 + 5)});
    auto top = create_db(profile / "Top Sites", "CREATE TABLE top_sites (url TEXT NOT NULL PRIMARY KEY, url_rank INTEGER NOT NULL, title TEXT NOT NULL);");
    top.run("INSERT INTO top_sites VALUES ('https://clinic.test/', 0, 'Clinic')", {});
    auto hist = create_chromium_history(profile / "History");
    hist.exec("CREATE TABLE downloads (id INTEGER PRIMARY KEY, target_path LONGVARCHAR NOT NULL, start_time INTEGER NOT NULL, "
              "tab_url VARCHAR NOT NULL, site_url VARCHAR NOT NULL)");
    hist.run("INSERT INTO downloads VALUES (1, '/home/me/Downloads/lab-results.pdf', ?1, 'https://clinic.test/results', '')",
             {chromium_time(T0 + 7)});
  }
  write_file(profile / "Sessions" / "Session_13300000000000000",
             snss({navigation_command(6, 1, 0, "https://chat.test/new", "New chat",
                                      "I think I am being followed by my ex", chromium_time(T0 + 100))}));
  // A closed tab, then a command cut short at the end of the file.
  std::string tabs = snss({navigation_command(1, 7, 0, "https://clinic.test/book", "Book a test", "", chromium_time(T0 + 50))});
  tabs += std::string("\x40\x00\x01\x02", 4);
  write_file(profile / "Sessions" / "Tabs_13300000000000000", tabs);

  const auto stores = read_trace_stores(Engine::Chromium, profile);
  std::vector<std::string_view> labels;
  for (const auto& s : stores) labels.push_back(s.store);
  EXPECT_EQ(labels, (std::vector<std::string_view>{TRACE_SHORTCUTS, TRACE_TYPED, TRACE_ICONS, TRACE_TILES,
                                                    TRACE_DOWNLOADS, TRACE_SESSIONS}));

  const auto* sc = find(stores, TRACE_SHORTCUTS);
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc->entries, 3u);
  EXPECT_EQ(sc->newest_unix, T0 + 60);
  ASSERT_EQ(sc->samples.size(), 3u);
  EXPECT_EQ(sc->samples[0].url, "https://chat.test/");
  // The shorter text typed on the way to the longer one is not kept apart.
  EXPECT_EQ(typed_texts(*sc), (std::vector<std::string>{"how do i tell my boss i am pregnant", "wea"}));
  EXPECT_EQ(sc->typed[0].where, TypedWhere::AddressBar);

  EXPECT_EQ(typed_texts(*find(stores, TRACE_TYPED)), std::vector<std::string>{"bank"});
  const auto* icons = find(stores, TRACE_ICONS);
  EXPECT_EQ(icons->entries, 2u);
  EXPECT_EQ(icons->newest_unix, T0 + 5);
  EXPECT_EQ(icons->samples[0].url, "https://clinic.test/results");
  EXPECT_EQ(find(stores, TRACE_TILES)->samples[0].text, "Clinic");
  const auto* dl = find(stores, TRACE_DOWNLOADS);
  EXPECT_EQ(dl->entries, 1u);
  EXPECT_EQ(dl->samples[0].text, "lab-results.pdf");
  EXPECT_EQ(dl->samples[0].url, "https://clinic.test/results");

  const auto* sessions = find(stores, TRACE_SESSIONS);
  EXPECT_EQ(sessions->entries, 2u);
  EXPECT_EQ(sessions->newest_unix, T0 + 100);
  EXPECT_EQ(sessions->samples[0].text, "New chat");
  EXPECT_EQ(sessions->samples[1].text, "Book a test");
  EXPECT_EQ(typed_texts(*sessions), std::vector<std::string>{"I think I am being followed by my ex"});
  EXPECT_EQ(sessions->typed[0].url, "https://chat.test/new");
  EXPECT_EQ(sessions->typed[0].where, TypedWhere::Session);
  ASSERT_TRUE(sessions->warning.has_value());
  EXPECT_NE(sessions->warning->find("Tabs_13300000000000000: the last command is cut short"), std::string::npos);
  EXPECT_TRUE(home.tmp_entries().empty());
}

TEST(Traces, FirefoxStoresAreCountedSampledAndTypedTextKept) {
  FixtureHome home;
  const fs::path profile = home.home() / "ff" / "x.default";
  {
    auto places = create_firefox_places(profile / "places.sqlite");
    const auto chat = add_firefox_place(places, {"https://chat.test/c/1", "Chat", 2, firefox_time(T0 + 10)});
    const auto pdf = add_firefox_place(places, {"https://clinic.test/lab-results.pdf", "", 1, firefox_time(T0 + 20)});
    places.run("INSERT INTO moz_inputhistory VALUES (?1, 'chat', 2)", {chat});
    places.run("INSERT INTO moz_inputhistory VALUES (?1, 'ch', 1)", {chat});
    places.exec("CREATE TABLE moz_anno_attributes (id INTEGER PRIMARY KEY, name VARCHAR(32) UNIQUE NOT NULL);"
                "CREATE TABLE moz_annos (id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, anno_attribute_id INTEGER, "
                "content LONGVARCHAR, flags INTEGER DEFAULT 0, expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0, "
                "dateAdded INTEGER DEFAULT 0, lastModified INTEGER DEFAULT 0);"
                "INSERT INTO moz_anno_attributes VALUES (1, 'downloads/destinationFileURI'), (2, 'downloads/metaData');");
    places.run("INSERT INTO moz_annos (place_id, anno_attribute_id, content, dateAdded) VALUES "
               "(?1, 1, 'file:///home/me/Downloads/lab%20results.pdf', ?2), (?1, 2, '{}', ?2)",
               {pdf, firefox_time(T0 + 21)});
    auto icons = create_db(profile / "favicons.sqlite",
                           "CREATE TABLE moz_pages_w_icons (id INTEGER PRIMARY KEY, page_url TEXT NOT NULL, "
                           "page_url_hash INTEGER NOT NULL);");
    icons.run("INSERT INTO moz_pages_w_icons (page_url, page_url_hash) VALUES ('https://clinic.test/', 1)", {});
  }
  const Json session = {
      {"windows",
       {{{"tabs",
          {{{"entries", {{{"url", "https://chat.test/new"}, {"title", "New chat"}}}},
            {"lastAccessed", (T0 + 300) * 1000},
            {"formdata", {{"url", "https://chat.test/new"}, {"id", {{"prompt", "my landlord keeps my deposit, can I sue"}}}}}}}},
         {"_closedTabs",
          {{{"closedAt", (T0 + 200) * 1000},
            {"state", {{"entries", {{{"url", "https://clinic.test/book"}, {"title", "Book a test"}}}}}}}}}}}},
      {"_closedWindows", Json::array()}};
  write_file(profile / "sessionstore-backups" / "recovery.jsonlz4", mozlz4(dump_json(session)));
  // A backup whose size field lies is named; the other file still counts.
  std::string lying = mozlz4(dump_json(session));
  lying[8] = static_cast<char>(lying[8] + 7);
  write_file(profile / "sessionstore-backups" / "recovery.baklz4", lying);

  const auto stores = read_trace_stores(Engine::Firefox, profile);
  std::vector<std::string_view> labels;
  for (const auto& s : stores) labels.push_back(s.store);
  EXPECT_EQ(labels, (std::vector<std::string_view>{TRACE_TYPED, TRACE_DOWNLOADS, TRACE_ICONS, TRACE_SESSIONS}));
  EXPECT_EQ(find(stores, TRACE_TYPED)->entries, 2u);
  EXPECT_EQ(typed_texts(*find(stores, TRACE_TYPED)), std::vector<std::string>{"chat"});
  const auto* dl = find(stores, TRACE_DOWNLOADS);
  EXPECT_EQ(dl->entries, 1u);
  EXPECT_EQ(dl->newest_unix, T0 + 21);
  EXPECT_EQ(dl->samples[0].text, "lab results.pdf");
  EXPECT_EQ(find(stores, TRACE_ICONS)->samples[0].url, "https://clinic.test/");
  const auto* sessions = find(stores, TRACE_SESSIONS);
  EXPECT_EQ(sessions->entries, 2u);
  EXPECT_EQ(sessions->newest_unix, T0 + 300);
  EXPECT_EQ(sessions->samples[0].text, "New chat");
  EXPECT_EQ(sessions->samples[1].text, "Book a test");
  EXPECT_EQ(typed_texts(*sessions), std::vector<std::string>{"my landlord keeps my deposit, can I sue"});
  ASSERT_TRUE(sessions->warning.has_value());
  EXPECT_NE(sessions->warning->find("recovery.baklz4: mozLz4"), std::string::npos) << *sessions->warning;
  EXPECT_TRUE(home.tmp_entries().empty());
}

TEST(Traces, DamagedStoreIsNamedAndEmptyOnesAreLeftOut) {
  FixtureHome home;
  const fs::path profile = home.home() / "chromium" / "Default";
  write_file(profile / "Favicons", "definitely not sqlite");
  create_db(profile / "Top Sites", "CREATE TABLE top_sites (url TEXT NOT NULL PRIMARY KEY, url_rank INTEGER NOT NULL, title TEXT NOT NULL);");
  write_file(profile / "Sessions" / "Session_1", "not a session file");
  const auto stores = read_trace_stores(Engine::Chromium, profile);
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0].store, TRACE_ICONS);
  EXPECT_EQ(stores[0].warning, "read Favicons: file is not a database");
  EXPECT_EQ(stores[1].store, TRACE_SESSIONS);
  EXPECT_EQ(stores[1].warning, "read Sessions/Session_1: not an SNSS session file");
  EXPECT_TRUE(read_trace_stores(Engine::Safari, profile).empty());
  EXPECT_TRUE(home.tmp_entries().empty());
}

}  // namespace
}  // namespace cw::browsers
