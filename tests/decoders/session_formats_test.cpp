// The session-file decoders on damaged input: mozLz4 refuses a size field
// that lies or passes the cap, SNSS keeps the commands before a cut.
#include <gtest/gtest.h>
#include <lz4.h>

#include <string>

#include "decoders/firefox_storage.h"
#include "decoders/mozlz4.h"
#include "decoders/snss.h"

namespace cw::decoders {
namespace {

std::string with_size(std::uint32_t size, std::string_view block) {
  std::string out(MOZLZ4_MAGIC);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
  return out + std::string(block);
}

std::string compressed(const std::string& text) {
  std::string block(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(text.size()))), '\0');
  block.resize(static_cast<std::size_t>(
      LZ4_compress_default(text.data(), block.data(), static_cast<int>(text.size()), static_cast<int>(block.size()))));
  return block;
}

TEST(MozLz4, DecodesAndRefusesLiesTruncationAndOversize) {
  const std::string text = R"({"windows":[{"tabs":[]}],"session":{"lastUpdate":1}})" + std::string(300, ' ');
  const std::string block = compressed(text);
  const auto good = decode_mozlz4(with_size(static_cast<std::uint32_t>(text.size()), block));
  ASSERT_TRUE(good.ok) << good.error;
  EXPECT_EQ(good.value, text);
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t cap;
  };
  const Case bad[] = {
      {"size larger than the data", with_size(static_cast<std::uint32_t>(text.size() + 9), block), MOZLZ4_MAX_OUTPUT},
      {"size smaller than the data", with_size(static_cast<std::uint32_t>(text.size() - 9), block), MOZLZ4_MAX_OUTPUT},
      {"size far beyond the cap", with_size(0xFFFFFFF0u, block), MOZLZ4_MAX_OUTPUT},
      {"size above a small cap", with_size(static_cast<std::uint32_t>(text.size()), block), 16},
      {"block cut short", with_size(static_cast<std::uint32_t>(text.size()), block.substr(0, block.size() / 2)),
       MOZLZ4_MAX_OUTPUT},
      {"no magic", "mozLz41" + std::string(10, '\0'), MOZLZ4_MAX_OUTPUT},
      {"header only", std::string(MOZLZ4_MAGIC), MOZLZ4_MAX_OUTPUT},
  };
  for (const auto& c : bad) EXPECT_FALSE(decode_mozlz4(c.bytes, c.cap).ok) << c.what;
}

TEST(Snss, RefusesOtherFilesAndKeepsCommandsBeforeACut) {
  EXPECT_FALSE(decode_snss("SNS", SnssKind::Session).ok);
  EXPECT_FALSE(decode_snss("PK\x03\x04 not a session", SnssKind::Session).ok);
  std::string file = std::string("SNSS\x03\x00\x00\x00", 8);
  // A navigation command of a closed-tab file: tab 5, index 0, URL "a:b".
  const std::string payload = std::string("\x10\x00\x00\x00", 4) + std::string("\x05\x00\x00\x00", 4) +
                              std::string(4, '\0') + std::string("\x03\x00\x00\x00", 4) + "a:b" + std::string(1, '\0');
  const auto size = static_cast<char>(payload.size() + 1);
  file += std::string(1, size) + std::string(1, '\0') + std::string(1, '\x01') + payload;
  const auto whole = decode_snss(file, SnssKind::Tabs);
  ASSERT_TRUE(whole.ok);
  ASSERT_EQ(whole.value.navigations.size(), 1u);
  EXPECT_EQ(whole.value.navigations[0].tab_id, 5);
  EXPECT_EQ(whole.value.navigations[0].url, "a:b");
  EXPECT_FALSE(whole.value.truncated);
  // The same command read as a session file is another command.
  EXPECT_TRUE(decode_snss(file, SnssKind::Session).value.navigations.empty());
  for (std::size_t cut = 9; cut < file.size(); ++cut) {
    const auto part = decode_snss(std::string_view(file).substr(0, cut), SnssKind::Tabs);
    ASSERT_TRUE(part.ok);
    EXPECT_TRUE(part.value.truncated) << cut;
    EXPECT_TRUE(part.value.navigations.empty()) << cut;
  }
  SnssLimits one;
  one.max_commands = 1;
  const auto capped = decode_snss(file + file.substr(8), SnssKind::Tabs, one);
  EXPECT_TRUE(capped.value.capped);
  EXPECT_EQ(capped.value.navigations.size(), 1u);
}

TEST(Snss, Utf16RunsNeedAnAsciiCharacterAtEitherParity) {
  const std::string hello = std::string("h\0e\0l\0l\0o\0 \0x\0", 14);
  EXPECT_EQ(utf16_runs(hello, 4, 8), std::vector<std::string>{"hello x"});
  EXPECT_EQ(utf16_runs("\x01" + hello, 4, 8), std::vector<std::string>{"hello x"});
  EXPECT_TRUE(utf16_runs(std::string("h\0i\0", 4), 4, 8).empty());
}

}  // namespace
}  // namespace cw::decoders

namespace cw::decoders {
namespace {

TEST(FirefoxStorage, SnappyRawAndFramedAndCloneStrings) {
  // A framed stream of one uncompressed chunk (its CRC is not checked).
  const std::string framed = std::string("\xff\x06\x00\x00sNaPpY", 10) + std::string("\x01\x09\x00\x00", 4) +
                             std::string(4, '\0') + "hello";
  const auto f = snappy_uncompress_any(framed);
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_EQ(f.value, "hello");
  EXPECT_FALSE(snappy_uncompress_any(framed.substr(0, framed.size() - 2)).ok);
  EXPECT_FALSE(snappy_uncompress_any(framed, 3).ok);
  EXPECT_FALSE(firefox_local_storage_value("x", 7).ok);
  EXPECT_EQ(firefox_local_storage_value("plain", 0).value, "plain");

  // A Latin-1 string, an int32 pair, a UTF-16 string, a string cut short.
  std::string clone = std::string("\x05\x00\x00\x80\x04\x00\xff\xff", 8) + "hello" + std::string(3, '\0');
  clone += std::string("\x07\x00\x00\x00\x03\x00\xff\xff", 8);
  clone += std::string("\x02\x00\x00\x00\x04\x00\xff\xff", 8) + std::string("h\0i\0", 4) + std::string(4, '\0');
  clone += std::string("\x40\x00\x00\x80\x04\x00\xff\xff", 8) + "cut";
  EXPECT_EQ(spidermonkey_clone_strings(clone), (std::vector<std::string>{"hello", "hi"}));
  EXPECT_EQ(spidermonkey_clone_strings(clone, 1).size(), 1u);
}

}  // namespace
}  // namespace cw::decoders
