// Keep values of the erase: what reaches the cookie match, and what is refused.
#include "commands/erase_args.h"

#include <gtest/gtest.h>

#include <string>

namespace cw::commands {
namespace {

TEST(KeptHost, AKeepValueBecomesTheHostCookiesAreMatchedAgainstOrIsRefusedWithTheReason) {
  struct Case {
    std::string value;
    std::string host;    // when accepted
    std::string reason;  // a part of the refusal
  };
  const Case cases[] = {
      {"127.0.0.1:18081", "127.0.0.1", ""},
      {"http://site-alpha.test/", "site-alpha.test", ""},
      {"https://www.Example.ORG:8443/path?q=1#x", "example.org", ""},
      {"www.www.site.test", "site.test", ""},
      {"b\xc3\xbc" "cher.test", "xn--bcher-kva.test", ""},
      {"  site.test.  ", "site.test", ""},
      {"[::1]:8080", "[::1]", ""},
      {"localhost", "localhost", ""},
      {"shop.co.uk", "shop.co.uk", ""},
      {"co.uk", "", "is a public suffix"},
      {"test", "", "is a public suffix"},
      {"https://www.com/", "", "is a public suffix"},
      {"", "", "an empty value names no site"},
      {"   ", "", "an empty value names no site"},
      {"not a host", "", "is not a host name"},
      {"*.site.test", "", "is not a host name"},
      {"file:///etc/passwd", "", "is not a host name"},
      {"javascript:alert(1)", "", "is not a host name"},
  };
  for (const auto& c : cases) {
    const auto got = kept_host(c.value);
    if (c.reason.empty()) {
      ASSERT_TRUE(got.ok) << c.value << ": " << got.error;
      EXPECT_EQ(got.value, c.host) << c.value;
    } else {
      ASSERT_FALSE(got.ok) << c.value << " gave " << got.value;
      EXPECT_NE(got.error.find(c.reason), std::string::npos) << c.value << ": " << got.error;
    }
  }
}

TEST(KeptHost, TheEraseCommandTakesHostsAndRefusesAPublicSuffix) {
  auto req = erase_request(Json{{"selection", {{"keep_signed_in_hosts", {"https://www.a.test:8080/", "a.test", "b.test"}}}}});
  ASSERT_TRUE(req.ok) << req.error;
  EXPECT_EQ(req.value.selection.keep_signed_in_hosts, (std::vector<std::string>{"a.test", "b.test"}));
  auto refused = erase_request(Json{{"selection", {{"keep_signed_in_hosts", {"a.test", "co.uk"}}}}});
  ASSERT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("keep_signed_in_hosts: 'co.uk' is a public suffix"), std::string::npos) << refused.error;
}

}  // namespace
}  // namespace cw::commands
