// The tracker list's two tests: the substring rule of the counts and the
// host-or-subdomain rule of what an erase deletes.
#include "scans/inventory/trackers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace cw::inventory {
namespace {

TEST(Trackers, DeletionMatchesTheHostOrASubdomainWhileCountingKeepsTheSubstringRule) {
  struct Case {
    std::string_view host;
    std::optional<std::string_view> counted, deleted;
  };
  const Case cases[] = {
      {"doubleclick.net", "doubleclick.net", "doubleclick.net"},
      {"stats.doubleclick.net", "doubleclick.net", "doubleclick.net"},
      {"bat.bing.com", "bing.com", "bing.com"},
      // An ordinary site whose name contains a tracker's.
      {"dubbing.community.test", "bing.com", std::nullopt},
      {"notdoubleclick.net", "doubleclick.net", std::nullopt},
      {"doubleclick.net.example.org", "doubleclick.net", std::nullopt},
      {"example.org", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matching_tracker(c.host), c.counted) << c.host;
    EXPECT_EQ(tracker_domain_of(c.host), c.deleted) << c.host;
  }
}

}  // namespace
}  // namespace cw::inventory
