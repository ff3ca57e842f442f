// Local Storage keys and values and IndexedDB structured-clone values as
// Chromium writes them, including Blink's envelope, its Snappy wrapping and
// tags this reader does not know.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decoders/format_writers.h"
#include "decoders/local_storage.h"
#include "decoders/string_encodings.h"
#include "decoders/structured_clone.h"

namespace cw::decoders {
namespace {

using namespace testing;

TEST(LocalStorage, KeysAndValuesByTheirFormatByte) {
  const auto key = parse_local_storage_key(std::string("_https://claude.ai\0\x01" "draft-prompt", 32));
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->origin, "https://claude.ai");
  EXPECT_EQ(key->name, "draft-prompt");
  // A UTF-16 script key.
  const auto wide = parse_local_storage_key("_http://a.test:8080" + std::string(1, '\0') + '\0' + utf16le(u"cl\u00e9"));
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(wide->origin, "http://a.test:8080");
  EXPECT_EQ(wide->name, "cl\u00e9");

  for (std::string_view bookkeeping : {"VERSION", "META:https://claude.ai", "METAACCESS:https://claude.ai", "_nokey"})
    EXPECT_FALSE(parse_local_storage_key(bookkeeping).has_value()) << bookkeeping;

  struct Case {
    std::string stored;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases = {
      {std::string("\x01", 1) + "plain Latin-1 caf\xe9", "plain Latin-1 caf\u00e9"},
      {std::string(1, '\0') + utf16le(u"Je suis enceinte \u2013 que faire ?"), "Je suis enceinte \u2013 que faire ?"},
      {std::string(1, '\0') + utf16le(u"emoji \U0001F914 pair"), "emoji \U0001F914 pair"},
      {std::string(1, '\0') + utf16le(u"lone \xd800 surrogate"), "lone \uFFFD surrogate"},
      {std::string(1, '\0') + "odd", "\u646f\uFFFD"},  // "od" as one unit, dangling "d"
      {"\x02whatever", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_local_storage_string(c.stored), c.text) << c.stored;
}

std::vector<std::string> strings_of(std::string_view value, CloneStats* stats = nullptr, CloneLimits limits = {}) {
  std::vector<std::string> out;
  const auto s = serialized_value_strings(value, [&](std::string_view t) { return out.emplace_back(t), true; }, limits);
  if (stats) *stats = s;
  return out;
}

const std::string PROMPT = "how do I file for bankruptcy if my credit card debt is more than I can pay back";

// {title: 'My chat', messages: [{role: 'user', text: <two-byte>}], n: 3, at: Date, tags: Set}
std::string chat_object() {
  std::string v = "o";
  v += v8_one_byte("title") + v8_one_byte("My chat");
  v += v8_one_byte("messages") + "A\x01";
  v += "o" + v8_one_byte("role") + v8_one_byte("user") + v8_one_byte("text");
  v += std::string(1, '\0');  // padding before a two-byte string
  v += v8_two_byte(u"I think I might be pregnant, what should I do \u2014 please help");
  v += "{\x02";
  v += std::string("$\x00\x01", 3);  // end of the one-element array
  v += v8_one_byte("n") + "I\x06";
  v += v8_one_byte("at") + "D" + std::string(8, '\x42');
  v += v8_one_byte("tags") + "'" + v8_one_byte("health") + ",\x01";
  v += v8_one_byte("re") + "R" + v8_one_byte("ab+c") + "\x01";
  v += v8_one_byte("big") + "Z\x10" + std::string(8, '\x01');
  v += v8_one_byte("buf") + "B\x04" + std::string("\"\x05zzzzz", 4);
  v += v8_one_byte("last") + v8_one_byte(PROMPT);
  v += "{\x07";
  return v;
}

TEST(StructuredClone, StringsOfNestedValuesInStreamOrder) {
  CloneStats stats;
  const auto strings = strings_of(blink_value(chat_object()), &stats);
  EXPECT_TRUE(stats.serialized);
  EXPECT_FALSE(stats.scanned);
  const std::vector<std::string> expected = {
      "title", "My chat", "messages", "role", "user", "text",
      "I think I might be pregnant, what should I do \u2014 please help",
      "n", "at", "tags", "health", "re", "big", "buf", "last", PROMPT};
  EXPECT_EQ(strings, expected);
}

TEST(StructuredClone, EnvelopesAndRecordValues) {
  const std::string stream = v8_one_byte(PROMPT);
  // Blink versions with and without the trailer reference, a bare V8
  // stream, and an IndexedDB record value with its version varint.
  for (const std::string& value : {blink_value(stream, 21), blink_value(stream, 20), blink_value(stream, 18),
                                   std::string("\xFF\x0F", 2) + stream}) {
    EXPECT_EQ(strings_of(value), std::vector<std::string>{PROMPT});
  }
  std::vector<std::string> got;
  indexeddb_value_strings(idb_record_value(blink_value(stream), 300), [&](std::string_view t) {
    return got.emplace_back(t), true;
  });
  EXPECT_EQ(got, std::vector<std::string>{PROMPT});

  // Snappy-wrapped (large values): 0xFF 0x11 0x02 then the compressed value.
  const std::string inner = blink_value("o" + v8_one_byte("text") + v8_one_byte(PROMPT) + "{\x01");
  std::string packed;
  snappy::Compress(inner.data(), inner.size(), &packed);
  EXPECT_EQ(strings_of(std::string("\xFF\x11\x02", 3) + packed), (std::vector<std::string>{"text", PROMPT}));
  CloneLimits tight;
  tight.max_unwrapped_bytes = inner.size() - 1;
  CloneStats stats;
  EXPECT_TRUE(strings_of(std::string("\xFF\x11\x02", 3) + packed, &stats, tight).empty());
  EXPECT_TRUE(stats.capped);

  // Wrapped in a blob file: nothing here, and said so.
  EXPECT_TRUE(strings_of(std::string("\xFF\x11\x01\x90\x03\x00", 6), &stats).empty());
  EXPECT_TRUE(stats.in_blob_file);
}

TEST(StructuredClone, UnknownTagsFallBackToScanningForStrings) {
  // A Blink host object (a blob reference) before the text: the walk cannot
  // size it, so the rest is scanned for tagged strings; short ones are
  // left out there.
  std::string v = "o" + v8_one_byte("file") + "\\b" + v8_one_byte("uuid-1234") + v8_one_byte("image/png") +
                  "\x80\x01" + v8_one_byte("id") + v8_one_byte(PROMPT) + "{\x02";
  CloneStats stats;
  const auto strings = strings_of(blink_value(v), &stats);
  EXPECT_TRUE(stats.scanned);
  EXPECT_EQ(strings, (std::vector<std::string>{"file", "uuid-1234", "image/png", PROMPT}));

  // Not a serialised value at all: scanned from the start.
  EXPECT_EQ(strings_of("garbage\x01" + v8_one_byte(PROMPT)), std::vector<std::string>{PROMPT});
}

TEST(StructuredClone, TruncatedAndRandomValuesStayInBounds) {
  const std::string full = blink_value(chat_object());
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    const auto strings = strings_of(std::string_view(full).substr(0, cut));
    EXPECT_LE(strings.size(), 16u);
  }
  std::mt19937_64 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes = round % 2 == 0 ? full : std::string(rng() % 300, '\0');
    for (int k = 0; k < 1 + round % 9; ++k)
      if (!bytes.empty()) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    std::size_t total = 0;
    serialized_value_strings(bytes, [&](std::string_view t) { return total += t.size(), true; });
    EXPECT_LE(total, 3 * bytes.size() + 3);
  }
  // The string cap.
  CloneLimits one;
  one.max_strings = 1;
  CloneStats stats;
  EXPECT_EQ(strings_of(full, &stats, one).size(), 1u);
  EXPECT_TRUE(stats.capped);
}

TEST(IndexedDb, RecordKeysAndFolderOrigins) {
  EXPECT_TRUE(is_indexeddb_record_key(idb_record_key("current")));
  EXPECT_FALSE(is_indexeddb_record_key(std::string("\x00\x00\x00\x00\x32", 5)));      // global metadata
  EXPECT_FALSE(is_indexeddb_record_key(std::string("\x00\x01\x01\x02\x01", 5)));      // exists entry
  EXPECT_FALSE(is_indexeddb_record_key(std::string("\x00\x01\x01\x1e\x01", 5)));      // index data
  EXPECT_FALSE(is_indexeddb_record_key(std::string("\x00\x01\x01\x01", 4)));          // nothing after the ids
  EXPECT_TRUE(is_indexeddb_record_key(std::string("\x20\x01\x01\x01\x01\x01", 6)));   // two-byte database id

  const std::string key = idb_record_key("k");
  const std::string value = idb_record_value(blink_value(v8_one_byte(PROMPT)));
  const std::string metadata_key("\x00\x00\x00\x00\x32", 5);
  LevelDbEntry record{key, value, EntryKind::Put, 5};
  std::vector<std::string> got;
  const auto collect = [&](std::string_view t) { return got.emplace_back(t), true; };
  indexeddb_entry_strings(record, collect);
  EXPECT_EQ(got, std::vector<std::string>{PROMPT});
  record.kind = EntryKind::Delete;
  indexeddb_entry_strings(record, collect);
  record = {metadata_key, value, EntryKind::Put, 6};
  indexeddb_entry_strings(record, collect);
  EXPECT_EQ(got.size(), 1u);

  EXPECT_EQ(indexeddb_origin("https_claude.ai_0.indexeddb.leveldb"), "https://claude.ai");
  EXPECT_EQ(indexeddb_origin("http_claude.ai_46725.indexeddb.leveldb"), "http://claude.ai:46725");
  EXPECT_EQ(indexeddb_origin("https_chat.example.co.uk_0.indexeddb.leveldb"), "https://chat.example.co.uk");
  EXPECT_FALSE(indexeddb_origin("https_claude.ai_0.indexeddb.blob").has_value());
  EXPECT_FALSE(indexeddb_origin("https_claude.ai_x.indexeddb.leveldb").has_value());
  EXPECT_FALSE(indexeddb_origin("noscheme.indexeddb.leveldb").has_value());
}

}  // namespace
}  // namespace cw::decoders
