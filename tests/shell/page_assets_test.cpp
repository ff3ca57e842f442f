// The embedded page's content-security policy: SHA-256/base64 hashes of its
// inline scripts, and the policy text for the window and the loopback server.
#include "shell/page_assets.h"

#include <gtest/gtest.h>

#include "shell/sha256.h"

using namespace cw::shell;

namespace {

std::string hash_of(std::string_view text) {
  const auto d = sha256(text);
  return "'sha256-" + base64(d.data(), d.size()) + "'";
}

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string input;
    std::string base64_digest;
  };
  const Case cases[] = {
      {"", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
      {"abc", "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
      // 56 bytes: the length no longer fits in the first padded block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE="},
      {std::string(1000, 'a'), "Qe3s5C1j6Nm/UVqbppMuHCDLyfWl0TRkWttdsblzfqM="},
  };
  for (const auto& c : cases) {
    const auto d = sha256(c.input);
    EXPECT_EQ(base64(d.data(), d.size()), c.base64_digest) << c.input.size() << " bytes";
  }
}

TEST(Base64, PadsShortInput) {
  const std::uint8_t bytes[] = {'f', 'o', 'o', 'b', 'a', 'r'};
  EXPECT_EQ(base64(bytes, 0), "");
  EXPECT_EQ(base64(bytes, 1), "Zg==");
  EXPECT_EQ(base64(bytes, 2), "Zm8=");
  EXPECT_EQ(base64(bytes, 6), "Zm9vYmFy");
}

TEST(InlineScriptHashes, HashesExactlyTheInlineScriptBodies) {
  struct Case {
    const char* what;
    std::string html;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"plain inline script", "<p>x</p><script>let a = 1;</script>", {hash_of("let a = 1;")}},
      {"module script with attributes, any case", "<SCRIPT type=\"module\" crossorigin>go()</Script >",
       {hash_of("go()")}},
      {"external script left out", "<script src=\"x.js\"></script><script>b()</script>", {hash_of("b()")}},
      {"unquoted src, and src without a value", "<script src=a.js></script><script async src></script>", {}},
      {"data-src is not src", "<script data-src=\"x\">c()</script>", {hash_of("c()")}},
      {"'>' inside an attribute value", "<script nonce=\"a>b\">d()</script>", {hash_of("d()")}},
      {"not a script tag", "<scripts>e()</scripts><noscript>f</noscript>", {}},
      {"two scripts in order", "<script>1</script><div></div><script>\n2\n</script>", {hash_of("1"), hash_of("\n2\n")}},
      {"unterminated script ignored", "<script>never closed", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(inline_script_hashes(c.html), c.expected) << c.what;
}

TEST(ContentSecurityPolicy, AllowsOnlyThePagesOwnScriptsAndNoNetwork) {
  const std::string html = "<style>p{}</style><script>run()</script>";
  const std::string window = content_security_policy(html, ConnectRule::None);
  EXPECT_EQ(window,
            "default-src 'none'; script-src " + hash_of("run()") +
                "; style-src 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; connect-src 'none'; "
                "base-uri 'none'; form-action 'none'; frame-src 'none'; frame-ancestors 'none'; object-src 'none'");
  const std::string served = content_security_policy(html, ConnectRule::Self);
  EXPECT_NE(served.find("connect-src 'self';"), std::string::npos);
  EXPECT_NE(content_security_policy("<p>no script</p>", ConnectRule::None).find("script-src 'none';"),
            std::string::npos);
}

TEST(InterfacePage, IsEmbeddedWithItsScriptsHashed) {
  const std::string_view page = interface_page();
  ASSERT_GT(page.size(), 100u);
  EXPECT_NE(page.find("<html"), std::string_view::npos);
  // A page whose scripts all load from elsewhere could not run under the policy.
  EXPECT_FALSE(inline_script_hashes(page).empty());
}

}  // namespace
