// Host extraction of the inventory's per-site counts.
#include "scans/inventory/browser_scan.h"

#include <gtest/gtest.h>

namespace cw::inventory {
namespace {

TEST(HostFromUrl, FollowsTheStrippingRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://www.example.com/path?q=1", "example.com"},
      {"https://https://www.example.com/x", "example.com"},
      {"http://www.www.Example.COM:8080/a", "Example.COM:8080"},
      {"https://http://site.org/", "site.org"},
      {"chrome://settings/", "chrome:"},
      {"about:blank", "about:blank"},
      {"ftp://files.example/x", "ftp:"},
      {"", ""},
      {"https://", ""},
      {"www.example.com", "example.com"},
      {"https://user:pw@host.example/p", "user:pw@host.example"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(host_from_url(in), want) << in;
}

// Each list record says whether the sensitivity catalog places its text in a
// category, so that the interface can hide it.
TEST(ListRecords, SayWhetherTheirTextIsSensitive) {
  const auto sensitive = [](const Json& j) { return j.at("sensitive").get<bool>(); };
  EXPECT_TRUE(sensitive(to_json(TopSite{"whattoexpect.com", 3})));
  EXPECT_FALSE(sensitive(to_json(TopSite{"example.com", 3})));
  EXPECT_TRUE(sensitive(to_json(RecentSearch{"divorce lawyer near me", std::nullopt})));
  EXPECT_FALSE(sensitive(to_json(RecentSearch{"sourdough starter", std::nullopt})));
  // A visit by its title alone, or by its address.
  EXPECT_TRUE(sensitive(to_json(RecentVisit{"https://forum.example/t/1", "Divorce lawyer near me?", std::nullopt})));
  EXPECT_TRUE(sensitive(to_json(RecentVisit{"https://www.reddit.com/r/legaladvice/comments/1", "", std::nullopt})));
  EXPECT_FALSE(sensitive(to_json(RecentVisit{"https://example.com/", "Example Domain", std::nullopt})));
}

}  // namespace
}  // namespace cw::inventory
