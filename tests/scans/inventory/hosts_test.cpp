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

}  // namespace
}  // namespace cw::inventory
