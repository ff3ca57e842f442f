// Home, temporary folder and layout lookups.
#include "base/platform.h"
#include "base/json.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cw::platform {
namespace {

class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Platform, HomeComesFromHomeElseTheAccountDatabase) {
  EnvGuard g("HOME");
  setenv("HOME", "/some/fixture", 1);
  EXPECT_EQ(home_dir(), fs::path("/some/fixture"));
  unsetenv("HOME");
  auto h = home_dir();
  ASSERT_TRUE(h.has_value());
  EXPECT_FALSE(h->empty());
}

TEST(Platform, TempDirPrefersTmpdirThenRuntimeDirThenTmp) {
  EnvGuard a("TMPDIR"), b("XDG_RUNTIME_DIR");
  setenv("TMPDIR", "/t1", 1);
  setenv("XDG_RUNTIME_DIR", "/t2", 1);
  EXPECT_EQ(temp_dir(), fs::path("/t1"));
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(temp_dir(), fs::path("/t2"));
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(temp_dir(), fs::path("/tmp"));
}

TEST(Platform, LayoutRowsMatchTheirEnumAndResolveBelowHome) {
  EnvGuard g("HOME");
  setenv("HOME", "/h", 1);
  for (std::size_t i = 0; i < static_cast<std::size_t>(Loc::Count_); ++i) {
    const LayoutEntry& e = MACOS_LAYOUT.entries[i];
    EXPECT_EQ(static_cast<std::size_t>(e.loc), i) << e.path;
    ASSERT_FALSE(e.path.empty());
    EXPECT_EQ(e.absolute, e.path.front() == '/') << e.path;
  }
  EXPECT_EQ(location(Loc::ChromeProfile), fs::path("/h/Library/Application Support/Google/Chrome/Default"));
  EXPECT_EQ(location(Loc::SystemCacheRoot), fs::path("/private/var/folders"));
  override_absolute_location(Loc::SystemCacheRoot, "/fixture/folders");
  EXPECT_EQ(location(Loc::SystemCacheRoot), fs::path("/fixture/folders"));
  override_absolute_location(Loc::SystemCacheRoot, {});
  EXPECT_EQ(location(Loc::SystemCacheRoot), fs::path("/private/var/folders"));
}

TEST(Json, SanitizeUtf8ReplacesEachMaximalInvalidSubpart) {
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

}  // namespace
}  // namespace cw::platform
