// The text helpers: terminal-safe printing, trims, truncation and case mapping
// of foreign text that need not be valid UTF-8.
#include "base/text.h"

#include "base/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cw {
namespace {

TEST(TerminalSafe, NeutralisesControlsAndRepairsBytes) {
  struct Case {
    std::string in, want;
  };
  const std::vector<Case> cases = {
      {"plain text", "plain text"},
      // Clear-screen: the escape becomes a space, the rest is harmless text.
      {"flu \x1b[2Jsymptoms", "flu  [2Jsymptoms"},
      // Window-title command ended by a bell (OSC 0 ... BEL).
      {"\x1b]0;owned\x07title", " ]0;owned title"},
      // C1 controls (CSI U+009B, OSC U+009D) and DEL.
      {"a\xc2\x9b" "31mb\xc2\x9d" "c\x7f" "d", "a 31mb c d"},
      {"line\nbreak\ttab\rcr", "line break tab cr"},
      // Invalid bytes: each maximal invalid subpart is one U+FFFD.
      {"caf\xe9 \xff\xfe", "caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xe2\x82", "\xEF\xBF\xBD"},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    const std::string out = terminal_safe(c.in);
    EXPECT_EQ(out, c.want) << c.in;
    EXPECT_TRUE(is_valid_utf8(out)) << c.in;
  }
}

TEST(TerminalSafe, CutsOnCharactersWithAnEllipsis) {
  EXPECT_EQ(terminal_safe("abcdef", 6), "abcdef");
  EXPECT_EQ(terminal_safe("abcdefg", 6), "abcdef\u2026");
  EXPECT_EQ(terminal_safe("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9\u2026");
  EXPECT_EQ(terminal_safe("\x1b\x1b\x1bx", 2), "  \u2026");
}

TEST(TextHelpers, TrimsTruncationAndCase) {
  EXPECT_EQ(trim_ascii(" \t health\n"), "health");
  EXPECT_EQ(trim_unicode("\xc2\xa0 health\xe2\x80\x83"), "health");  // NBSP, EM SPACE
  EXPECT_EQ(trim_unicode_start("  \xff x "), "\xff x ");              // a bad byte is not space
  EXPECT_EQ(truncate_utf8(std::string(3, 'a') + "\xc3\xa9", 4), "aaa\u2026");
  EXPECT_EQ(truncate_utf8("short", 10), "short");
  EXPECT_EQ(ascii_upper(" health "), " HEALTH ");
  EXPECT_EQ(ascii_lower("\xc3\x89T\xc3\x89"), "\xc3\x89t\xc3\x89");
  EXPECT_EQ(lower_full("\xc3\x89T\xc3\x89 ODOS \xce\x9f\xce\xa3"), "\xc3\xa9t\xc3\xa9 odos \xce\xbf\xcf\x82");
  EXPECT_EQ(first_code_points("\xc3\xa9\xffxy", 3), "\xc3\xa9\xffx");
  for (const auto& [n, text] : std::vector<std::pair<std::uint64_t, std::string>>{
           {0, "0"}, {999, "999"}, {1000, "1,000"}, {19455, "19,455"}, {1234567, "1,234,567"},
           {18446744073709551615u, "18,446,744,073,709,551,615"}})
    EXPECT_EQ(grouped(n), text);
}

TEST(Utf8, SanitizeUtf8ReplacesEachMaximalInvalidSubpart) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},            // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xE2\x82", "\xEF\xBF\xBD"},                            // truncated: one maximal subpart
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(sanitize_utf8(in), want);
  EXPECT_EQ(dump_json(Json("x\xFFy")), "\"x\xEF\xBF\xBDy\"");
}

// One case-insensitive comparison for every caller: ASCII letters only.
TEST(TextHelpers, CaseInsensitiveComparisonFoldsAsciiOnly) {
  EXPECT_TRUE(equal_nocase("LocalHost", "localhost"));
  EXPECT_TRUE(equal_nocase("", ""));
  EXPECT_FALSE(equal_nocase("localhost", "localhost."));
  EXPECT_FALSE(equal_nocase("\xC3\x89", "\xC3\xA9"));  // É and é are not ASCII
  EXPECT_TRUE(starts_with_nocase("HTTPS://example.com", "https://"));
  EXPECT_FALSE(starts_with_nocase("http:", "https://"));
  EXPECT_TRUE(starts_with_nocase("anything", ""));
}

}  // namespace
}  // namespace cw
