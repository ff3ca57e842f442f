// Simple-cache entry files, content codings with their output cap, and the
// string values of JSON bodies.

#include <gtest/gtest.h>

#include <stdexcept>

#include <random>
#include <string>
#include <vector>

#include "decoders/content_encoding.h"
#include "decoders/format_writers.h"
#include "decoders/json_strings.h"
#include "decoders/simple_cache.h"

namespace cw::decoders {
namespace {

using namespace testing;

const std::string ANSWER =
    R"({"answer":"I am scared that the doctor will find out I have been skipping my antidepressant doses","n":1})";

CacheEntrySpec answer_entry() {
  return {"1/0/_dk_https://claude.ai https://claude.ai https://claude.ai/api/answer.json", ANSWER,
          {"HTTP/1.1 200 OK", "Content-Type: application/json", "content-encoding:  identity ", "Content-Length: 99"}};
}

TEST(SimpleCache, KeyHeadersAndBodyOfAnEntry) {
  for (bool sha : {true, false}) {
    CacheEntrySpec spec = answer_entry();
    spec.key_sha256 = sha;
    const std::string file = simple_cache_file(spec);  // the entry's body is a view into these bytes
    const auto entry = parse_simple_cache_entry(file);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->key, spec.key);
    EXPECT_EQ(entry->url, "https://claude.ai/api/answer.json");
    EXPECT_EQ(entry->status, 200);
    EXPECT_EQ(entry->body, ANSWER);
    EXPECT_EQ(cache_header(*entry, "Content-Encoding"), "identity");
    EXPECT_EQ(cache_header(*entry, "content-type"), "application/json");
    EXPECT_FALSE(cache_header(*entry, "ETag").has_value());
  }
}

TEST(SimpleCache, DamagedEntriesKeepWhatCanBeTrusted) {
  const std::string file = simple_cache_file(answer_entry());
  // Not an entry: wrong magic, too short, a key longer than the file.
  std::string wrong = file;
  wrong[0] ^= 1;
  EXPECT_FALSE(parse_simple_cache_entry(wrong).has_value());
  EXPECT_FALSE(parse_simple_cache_entry(std::string_view(file).substr(0, 20)).has_value());
  std::string long_key = file;
  long_key[12] = '\x7f';
  long_key[13] = '\x7f';
  EXPECT_FALSE(parse_simple_cache_entry(long_key).has_value());
  // A write cut short: the key is there, no headers, the rest is the body.
  const auto cut = parse_simple_cache_entry(std::string_view(file).substr(0, file.size() - 30));
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->status, 0);
  EXPECT_TRUE(cut->body.starts_with(ANSWER));
  // Every prefix and random mutations: bounded, never outside the bytes.
  std::mt19937_64 rng(5);
  for (std::size_t n = 0; n <= file.size(); ++n) {
    auto e = parse_simple_cache_entry(std::string_view(file).substr(0, n));
    EXPECT_LE(e ? e->body.size() : 0, n);
  }
  for (int round = 0; round < 500; ++round) {
    std::string bytes = file;
    for (int k = 0; k < 1 + round % 6; ++k) bytes[8 + rng() % (bytes.size() - 8)] = static_cast<char>(rng());
    auto e = parse_simple_cache_entry(bytes);
    EXPECT_LE(e ? e->body.size() : 0, bytes.size());
  }
}

TEST(ContentEncoding, EachCodingAndChains) {
  struct Case {
    std::string name;
    std::string body;
    std::string encoding;
  };
  const std::vector<Case> cases = {
      {"gzip", gzip_bytes(ANSWER), "gzip"},
      {"x-gzip upper case", gzip_bytes(ANSWER), "X-GZIP"},
      {"two gzip members", gzip_bytes(ANSWER.substr(0, 40)) + gzip_bytes(ANSWER.substr(40)), "gzip"},
      {"deflate (zlib)", gzip_bytes(ANSWER, MAX_WBITS), "deflate"},
      {"deflate (raw)", gzip_bytes(ANSWER, -MAX_WBITS), "deflate"},
      {"br", brotli_bytes(ANSWER), "br"},
      {"zstd", zstd_bytes(ANSWER), "zstd"},
      {"gzip then br", brotli_bytes(gzip_bytes(ANSWER)), "gzip, br"},
      {"identity", ANSWER, "identity"},
      {"none", ANSWER, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decode_content(c.body, c.encoding);
    EXPECT_EQ(decoded.bytes, ANSWER);
    EXPECT_TRUE(decoded.complete);
    EXPECT_FALSE(decoded.capped);
    EXPECT_TRUE(decoded.known);
  }
  const auto unknown = decode_content("abc", "compress");
  EXPECT_FALSE(unknown.known);
  EXPECT_EQ(unknown.bytes, "abc");
}

TEST(ContentEncoding, BombsStopAtTheCapAndCutBodiesKeepTheirPrefix) {
  const std::string zeros(64u << 20, '\0');  // 64 MiB of zeros packs into a few KiB
  for (const auto& [name, packed] : std::vector<std::pair<std::string, std::string>>{
           {"gzip", gzip_bytes(zeros)}, {"br", brotli_bytes(zeros)}, {"zstd", zstd_bytes(zeros)}}) {
    SCOPED_TRACE(name);
    ASSERT_LT(packed.size(), 512u * 1024);
    const auto decoded = decode_content(packed, name, 1u << 20);
    EXPECT_TRUE(decoded.capped);
    EXPECT_FALSE(decoded.complete);
    EXPECT_EQ(decoded.bytes.size(), 1u << 20);

    // Cut in the middle: a prefix of the zeros, not complete, not capped.
    const auto cut = decode_content(std::string_view(packed).substr(0, packed.size() / 2), name, 128u << 20);
    EXPECT_FALSE(cut.complete);
    EXPECT_FALSE(cut.capped);
    EXPECT_LT(cut.bytes.size(), zeros.size());
    EXPECT_EQ(cut.bytes.find_first_not_of('\0'), std::string::npos);
  }
  // Garbage under each coding: no output to speak of, never a crash.
  std::mt19937_64 rng(3);
  std::string noise(4096, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());
  for (const char* coding : {"gzip", "deflate", "br", "zstd"}) {
    const auto decoded = decode_content(noise, coding, 1u << 20);
    EXPECT_FALSE(decoded.complete) << coding;
  }
}

std::vector<std::string> json_strings(std::string_view text, JsonStats* stats = nullptr, JsonLimits limits = {}) {
  std::vector<std::string> out;
  const auto s = json_body_strings(text, [&](std::string_view t) { return out.emplace_back(t), true; }, limits);
  if (stats) *stats = s;
  return out;
}

TEST(JsonStrings, StringValuesOfDocumentsLinesAndEvents) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> strings;
    bool parsed;
  };
  const std::vector<Case> cases = {
      {"object", ANSWER, {"I am scared that the doctor will find out I have been skipping my antidepressant doses"}, true},
      {"nested with escapes", R"( [{"a":["x\"y","\u00e9t\u00e9"],"b":{"c":null,"d":"z"}}, 3, true] )",
       {"x\"y", "\u00e9t\u00e9", "z"}, true},
      {"ndjson", "{\"t\":\"one\"}\n{\"t\":\"two\"}\n", {"one", "two"}, true},
      {"server-sent events", "event: delta\ndata: {\"delta\":\"Hel\"}\n\ndata: {\"delta\":\"lo\"}\n\ndata: [DONE]\n",
       {"Hel", "lo"}, true},
      {"cut short", R"({"messages":[{"text":"first whole string"},{"text":"second stri)", {"first whole string"}, false},
      {"plain text", "I am not JSON at all", {}, false},
      {"bad UTF-8 repaired", "[\"caf\xe9 au lait\"]", {"caf\uFFFD au lait"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonStats stats;
    EXPECT_EQ(json_strings(c.text, &stats), c.strings);
    EXPECT_EQ(stats.parsed, c.parsed);
  }
}

TEST(JsonStrings, LimitsAndStoredTexts) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "[";
  deep += "\"deep\"";
  JsonStats stats;
  EXPECT_TRUE(json_strings(deep, &stats).empty());
  EXPECT_TRUE(stats.capped);

  JsonLimits two;
  two.max_strings = 2;
  EXPECT_EQ(json_strings(R"(["a","b","c"])", &stats, two).size(), 2u);
  EXPECT_TRUE(stats.capped);

  std::vector<std::string> got;
  const auto collect = [&](std::string_view t) { return got.emplace_back(t), true; };
  text_or_json_strings(R"({"draft":"my draft text"})", collect);
  text_or_json_strings("{not json, just a brace", collect);
  text_or_json_strings("a plain sentence", collect);
  // Text that is not JSON is passed on repaired, like the strings of JSON.
  text_or_json_strings("bad \xbb\xbb bytes", collect);
  text_or_json_strings("{\"cut\":\"\xc3", collect);
  EXPECT_EQ(got, (std::vector<std::string>{"my draft text", "{not json, just a brace", "a plain sentence",
                                           "bad \xef\xbf\xbd\xef\xbf\xbd bytes", "{\"cut\":\"\xef\xbf\xbd"}));
}

// An exception inside a walk (here the sink's) ends that document and is
// counted, never passed on.
TEST(JsonStrings, AnExceptionInTheWalkIsCountedNotThrown) {
  std::vector<std::string> got;
  const auto fragile = [&](std::string_view t) {
    if (t == "boom") throw std::runtime_error("sink failed");
    return got.emplace_back(t), true;
  };
  JsonStats stats;
  EXPECT_NO_THROW(stats = json_string_values(R"(["a","boom","c"])", fragile));
  EXPECT_EQ(stats.faults, 1u);
  EXPECT_FALSE(stats.parsed);
  EXPECT_EQ(got, std::vector<std::string>{"a"});
  EXPECT_NO_THROW(stats = json_body_strings("data: [\"boom\"]\ndata: [\"d\"]\ndata: [\"boom\"]\n", fragile));
  EXPECT_EQ(stats.faults, 2u);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "d"}));
}

}  // namespace
}  // namespace cw::decoders
