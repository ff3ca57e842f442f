// The decoded pass of the extractor over the browsers' own formats: LevelDB
// logs and Snappy tables of Local Storage and IndexedDB, simple-cache entries
// with compressed JSON bodies, and JSON inside plain runs. Each input is
// built with the format writers, so a sentence sits exactly where a browser
// would have put it (UTF-16, split across log blocks, compressed).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "decoders/format_writers.h"
#include "scans/prompt_scan/extract.h"
#include "scans/prompt_scan/prompt_test.h"
#include "sensitivity/prompt_judge.h"
#include "prompt_fixture.h"

namespace cw::prompt_scan {
namespace {

namespace w = decoders::testing;
using testing::DEBT_PROMPT;
using testing::framed;
using testing::LEGAL_PROMPT;
using testing::THERAPY_PROMPT;

const std::string TAG_LABEL = "Test (label)";
const SourceTag TAG{"test_source", TAG_LABEL, "\U0001F9EA"};
const std::string SITE_LABEL = "Claude (web) via Test";

// Only the one origin this search is about gets a site.
std::optional<SiteTag> claude_only(std::string_view origin) {
  if (origin == "https://claude.ai") return SiteTag{SITE_LABEL, "\U0001F4AC"};
  return std::nullopt;
}

std::u16string u16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string ls_key(std::string_view origin, std::string_view name) {
  std::string key = "_" + std::string(origin);
  key += '\0';
  key += '\x01';
  key += name;
  return key;
}
std::string ls_utf16(std::string_view text) { return std::string(1, '\0') + w::utf16le(u16(text)); }
std::string ls_latin1(std::string_view text) { return std::string(1, '\x01') + std::string(text); }

std::string log_of(const std::vector<w::Op>& ops, std::size_t filler_before = 0) {
  w::LogWriter log;
  if (filler_before > 0) log.add_record(w::write_batch(1, {{"filler", std::string(filler_before, 'x')}}));
  log.add_record(w::write_batch(2, ops));
  return log.bytes();
}

std::string table_of(std::string_view key, std::string_view value) {
  w::TableWriter table;
  table.add(key, 5, false, value);
  return table.finish();
}

std::string cache_of(std::string_view body, std::string_view coding) {
  return w::simple_cache_file({"1/0/_dk_https://claude.ai https://claude.ai https://claude.ai/api/chat",
                               std::string(body),
                               {"HTTP/1.1 200 OK", "Content-Type: application/json",
                                "Content-Encoding: " + std::string(coding)}});
}

std::string chat_json(std::string_view text) {
  return R"({"id":"msg_1","role":"user","content":[{"type":"text","text":")" + std::string(text) + R"("}],"n":3})";
}

struct Found {
  std::string prompt;
  std::string label;
  bool operator==(const Found&) const = default;
};
void PrintTo(const Found& f, std::ostream* os) { *os << "{" << f.prompt << " | " << f.label << "}"; }

std::vector<Found> found_in(std::string_view file_name, std::string_view bytes, const OriginTag& origin_tag = {}) {
  AiPromptScan scan;
  extract_stored_file(bytes, file_name, TAG, origin_tag, scan, testing::far_deadline());
  std::vector<Found> out;
  for (const auto& p : scan.flagged) out.push_back({p.prompt, p.source_label});
  return out;
}

TEST(DecodedStores, EachFormatGivesUpItsSentencesWithTheirSite) {
  const std::string idb_value = w::idb_record_value(w::blink_value(w::v8_two_byte(u16(DEBT_PROMPT))));
  struct Case {
    const char* what;
    std::string file_name;
    std::string bytes;
    OriginTag origin_tag;
    std::vector<Found> expected;
  };
  const std::vector<Case> cases = {
      {"Local Storage UTF-16 value in a Snappy table, attributed by its origin", "000005.ldb",
       table_of(ls_key("https://claude.ai", "draft"), ls_utf16(THERAPY_PROMPT)), claude_only,
       {{THERAPY_PROMPT, SITE_LABEL}}},
      {"Local Storage value of an origin the search is not about", "000005.ldb",
       table_of(ls_key("https://recipes.test", "draft"), ls_utf16(THERAPY_PROMPT)), claude_only, {}},
      {"Local Storage JSON draft, judged by its string values", "000003.log",
       log_of({{ls_key("https://claude.ai", "chat"), ls_utf16(chat_json(LEGAL_PROMPT))}}), claude_only,
       {{LEGAL_PROMPT, SITE_LABEL}}},
      {"Latin-1 value the raw pass already found: once, renamed to its origin's site", "000003.log",
       log_of({{ls_key("https://claude.ai", "draft"), ls_latin1(DEBT_PROMPT)}}), claude_only,
       {{DEBT_PROMPT, SITE_LABEL}}},
      {"IndexedDB two-byte string split across two log blocks", "000003.log",
       log_of({{w::idb_record_key("current"), idb_value}}, decoders::LEVELDB_BLOCK_SIZE - 60), {},
       {{DEBT_PROMPT, TAG_LABEL}}},
      {"gzip JSON cache body", "0123abcd_0", cache_of(w::gzip_bytes(chat_json(THERAPY_PROMPT)), "gzip"), {},
       {{THERAPY_PROMPT, TAG_LABEL}}},
      {"Brotli JSON cache body", "0123abcd_0", cache_of(w::brotli_bytes(chat_json(LEGAL_PROMPT)), "br"), {},
       {{LEGAL_PROMPT, TAG_LABEL}}},
      {"Zstandard plain-text cache body", "0123abcd_0", cache_of(w::zstd_bytes(DEBT_PROMPT), "zstd"), {},
       {{DEBT_PROMPT, TAG_LABEL}}},
      {"JSON run in a plain file", "blob.bin", framed(chat_json(LEGAL_PROMPT)), {}, {{LEGAL_PROMPT, TAG_LABEL}}},
      {"a cache entry's name without _0 is not decoded", "0123abcd_1",
       cache_of(w::gzip_bytes(chat_json(THERAPY_PROMPT)), "gzip"), {}, {}},
      // One finding per record: a raw run is not a second one.
      {"IndexedDB one-byte string whose length byte is printable: only the decoded reading", "000003.log",
       log_of({{w::idb_record_key("current"), w::idb_record_value(w::blink_value(w::v8_one_byte(LEGAL_PROMPT)))}}),
       {}, {{LEGAL_PROMPT, TAG_LABEL}}},
      {"a record held in a longer one read before it is still its own", "000003.log",
       log_of({{ls_key("https://claude.ai", "long"), ls_latin1(LEGAL_PROMPT + " and the hearing is on monday")},
               {ls_key("https://claude.ai", "short"), ls_latin1(LEGAL_PROMPT)}}),
       claude_only, {{LEGAL_PROMPT + " and the hearing is on monday", SITE_LABEL}, {LEGAL_PROMPT, SITE_LABEL}}},
      {"another origin's value in the site's file: left out, never credited to the file", "000003.log",
       log_of({{ls_key("https://recipes.test", "note"), ls_latin1(THERAPY_PROMPT)},
               {ls_key("https://claude.ai", "draft"), ls_latin1(DEBT_PROMPT)}}),
       claude_only, {{DEBT_PROMPT, SITE_LABEL}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(found_in(c.file_name, c.bytes, c.origin_tag), c.expected);
  }
}

TEST(DecodedStores, DecodingStopsAtTheScansByteBudget) {
  // A gzip bomb: more zeros than a file may decode, then the sentence, in a
  // small body.
  std::string body(MAX_DECODED_BYTES_PER_FILE + (std::size_t{8} << 20), '\0');
  body += THERAPY_PROMPT;
  const std::string bomb = cache_of(w::gzip_bytes(chat_json(body)), "gzip");
  AiPromptScan scan;
  extract_stored_file(bomb, "bomb_0", TAG, {}, scan, testing::far_deadline());
  EXPECT_TRUE(scan.flagged.empty());
  EXPECT_LE(scan.decoded_bytes, MAX_DECODED_BYTES_PER_FILE);
  EXPECT_EQ(scan.cuts.sources[static_cast<std::size_t>(Cut::DecodeAllowance)],
            std::vector<std::string>{std::string(TAG.label)});

  // With the scan's budget spent, a table is read raw only: its compressed
  // UTF-16 sentence stays unread.
  AiPromptScan spent;
  spent.decoded_bytes = MAX_DECODED_BYTES_PER_SCAN;
  const std::string table = table_of(ls_key("https://claude.ai", "draft"), ls_utf16(THERAPY_PROMPT));
  extract_stored_file(table, "000005.ldb", TAG, claude_only, spent, testing::far_deadline());
  EXPECT_TRUE(spent.flagged.empty());
  EXPECT_EQ(spent.decoded_bytes, MAX_DECODED_BYTES_PER_SCAN);
  EXPECT_EQ(found_in("000005.ldb", table, claude_only).size(), 1u);

  // Each source has its own share: one that used up its share leaves the
  // next source's files decoded.
  AiPromptScan shared;
  shared.decoded_bytes = MAX_DECODED_BYTES_PER_SOURCE;
  shared.decoded_by_source[std::string(TAG.label)] = MAX_DECODED_BYTES_PER_SOURCE;
  extract_stored_file(table, "000005.ldb", TAG, claude_only, shared, testing::far_deadline());
  EXPECT_TRUE(shared.flagged.empty());
  const SourceTag other{"other_source", "Other (label)", "x"};
  extract_stored_file(table, "000005.ldb", other, claude_only, shared, testing::far_deadline());
  EXPECT_EQ(shared.flagged.size(), 1u);
  EXPECT_EQ(shared.cuts.sources[static_cast<std::size_t>(Cut::DecodeAllowance)],
            std::vector<std::string>{std::string(TAG.label)});
}

TEST(DecodedStores, EveryFindingNamesItsJudge) {
  // The catalog's patterns know "bankruptcy"; the rule-based judge alone
  // knows a pregnancy worry.
  const std::string rules_only = "I think I might be pregnant and I am scared to tell my parents about it";
  ASSERT_TRUE(test_prompt(rules_only, RuleJudge::On));
  ASSERT_FALSE(test_prompt(rules_only, RuleJudge::Off));
  AiPromptScan scan;
  extract_strings_and_classify(framed(DEBT_PROMPT) + framed(rules_only), TAG, scan, testing::far_deadline());
  ASSERT_EQ(scan.flagged.size(), 2u);
  EXPECT_EQ(scan.flagged[0].judge, std::string(CATALOG_JUDGE));
  EXPECT_EQ(scan.flagged[1].judge, std::string(sensitivity::RULE_BASED_JUDGE));
}

}  // namespace
}  // namespace cw::prompt_scan
