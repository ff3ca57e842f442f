// The embedded page's content-security policy: the policy text for the window
// and the loopback server from the page's script hashes.
#include "shell/page_assets.h"

#include <gtest/gtest.h>

using namespace cw::shell;

namespace {

// The hashing itself runs when the page is embedded; its tests are
// tests/shell/page_hashes_test.cmake (ctest: PageHashes.*).

TEST(ContentSecurityPolicy, AllowsOnlyThePagesOwnScriptsAndNoNetwork) {
  // The source of the script "run()".
  const std::string_view run = "'sha256-AvyuiL0SD1mVY3NNxR+V2uo+lhk6RMFrytWmRt6CrJQ='";
  const std::string_view hashes[] = {run};
  const std::string window = content_security_policy(hashes, ConnectRule::None);
  EXPECT_EQ(window,
            "default-src 'none'; script-src " + std::string(run) +
                "; style-src 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; connect-src 'none'; "
                "base-uri 'none'; form-action 'none'; frame-src 'none'; frame-ancestors 'none'; object-src 'none'");
  const std::string served = content_security_policy(hashes, ConnectRule::Self);
  EXPECT_NE(served.find("connect-src 'self';"), std::string::npos);
  EXPECT_NE(content_security_policy({}, ConnectRule::None).find("script-src 'none';"), std::string::npos);
}

TEST(InterfacePage, IsEmbeddedWithItsScriptsHashed) {
  const std::string_view page = interface_page();
  ASSERT_GT(page.size(), 100u);
  EXPECT_NE(page.find("<html"), std::string_view::npos);
  // A page whose scripts all load from elsewhere could not run under the policy.
  EXPECT_FALSE(interface_page_script_hashes().empty());
  for (const auto h : interface_page_script_hashes()) {
    EXPECT_TRUE(h.starts_with("'sha256-") && h.ends_with("='")) << h;
    EXPECT_NE(interface_page_policy(ConnectRule::Self).find(h), std::string::npos);
  }
}

}  // namespace
