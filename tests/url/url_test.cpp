// The URL parser as the history classifier uses it: host names, paths and
// queries of browser-history URLs, relative resolution against a parsed
// base, bytes that are not UTF-8, hostile input, and query-string pairs.
#include "url/url.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using cw::url::parse;
using cw::url::parse_urlencoded;
using cw::url::serialize_urlencoded;
using cw::url::Url;
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Expect {
  const char* input;
  const char* hostname;
  const char* host;
  const char* pathname;
  const char* search;
  const char* hash;
};

TEST(UrlParse, ComponentsOfHistoryUrls) {
  const Expect cases[] = {
      // Host names are lower-cased; default ports disappear, others stay.
      {"HTTPS://WWW.Example.COM/Path?q=1#Frag", "www.example.com", "www.example.com", "/Path", "?q=1", "#Frag"},
      {"https://example.com:443/", "example.com", "example.com", "/", "", ""},
      {"http://example.com:8080", "example.com", "example.com:8080", "/", "", ""},
      // Internationalised names become punycode, symbols and hyphens anywhere
      // included.
      {"https://B\xC3\xBC" "cher.de/stra\xC3\x9F" "e", "xn--bcher-kva.de", "xn--bcher-kva.de", "/stra%C3%9Fe", "", ""},
      {"https://\xE2\x98\x95.example/", "xn--53h.example", "xn--53h.example", "/", "", ""},
      {"https://%E2%98%95.example/", "xn--53h.example", "xn--53h.example", "/", "", ""},
      {"https://ab--\xC3\xA9-.example/", "xn--ab----esa.example", "xn--ab----esa.example", "/", "", ""},
      // Paths are percent-encoded and dot segments resolved.
      {"https://example.com/a b/<c>/\"d\"", "example.com", "example.com", "/a%20b/%3Cc%3E/%22d%22", "", ""},
      {"https://example.com/a/./b/../c/%2e%2E/d", "example.com", "example.com", "/a/d", "", ""},
      {"https://example.com\\a\\b", "example.com", "example.com", "/a/b", "", ""},
      // Queries keep "+" and existing escapes; special schemes escape "'".
      {"https://www.google.com/search?q=hiv+test&hl=en'", "www.google.com", "www.google.com", "/search",
       "?q=hiv+test&hl=en%27", ""},
      {"https://example.com/?", "example.com", "example.com", "/", "", ""},
      // Addresses in any of their spellings.
      {"http://0xC0.168.1/", "192.168.0.1", "192.168.0.1", "/", "", ""},
      {"http://3232235521/", "192.168.0.1", "192.168.0.1", "/", "", ""},
      {"http://[2001:DB8:0:0:0::1]:81/x", "[2001:db8::1]", "[2001:db8::1]:81", "/x", "", ""},
      // Local files, opaque paths and opaque hosts.
      {"file:///C|/Users/me/notes.txt", "", "", "/C:/Users/me/notes.txt", "", ""},
      {"file://LOCALHOST/tmp/x", "", "", "/tmp/x", "", ""},
      {"mailto:Someone@Example.com?subject=Hi", "", "", "Someone@Example.com", "?subject=Hi", ""},
      {"chrome-extension://ABCdef/popup.html", "ABCdef", "ABCdef", "/popup.html", "", ""},
  };
  for (const Expect& e : cases) {
    SCOPED_TRACE(e.input);
    const auto url = parse(e.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->hostname, e.hostname);
    EXPECT_EQ(url->host, e.host);
    EXPECT_EQ(url->pathname, e.pathname);
    EXPECT_EQ(url->search, e.search);
    EXPECT_EQ(url->hash, e.hash);
  }
}

TEST(UrlParse, HasHostTellsAnEmptyHostFromNone) {
  EXPECT_TRUE(parse("file:///etc/hosts")->has_host);
  EXPECT_TRUE(parse("sc://")->has_host);
  EXPECT_FALSE(parse("about:blank")->has_host);
  EXPECT_FALSE(parse("sc:/path")->has_host);
}

TEST(UrlParse, RejectsWhatIsNotAUrl) {
  for (const char* input : {"", "not a url", "example.com/page", "http://", "https://exa mple.com/",
                            "https://exa%23mple.com/", "http://[::1/", "http://[1::2::3]/", "https://example.com:99999/",
                            "https://example.com:8o/", "http://user@/", "http://1.2.3.4.5/", "http://256.0.0.0.0/",
                            "http://999999999999/", "sc://a b/",
                            // IDNA refusals: a lone joiner, a label mixing directions.
                            "http://\xE2\x80\x8D.example/", "http://a\xD7\x90.example/"}) {
    SCOPED_TRACE(input);
    EXPECT_FALSE(parse(input).has_value());
  }
}

TEST(UrlParse, InvalidUtf8IsReadAsReplacementCharacters) {
  struct Case {
    const char* input;
    const char* href;
  };
  const Case cases[] = {
      // One U+FFFD per maximal invalid subpart, as browsers decode bytes.
      {"https://example.com/\xFF", "https://example.com/%EF%BF%BD"},
      {"https://example.com/?\xE2\x82x", "https://example.com/?%EF%BF%BDx"},
      {"https://example.com/#\xC3", "https://example.com/#%EF%BF%BD"},
      {"https://example.com/\xED\xA0\x80", "https://example.com/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      // Bytes are decoded before tabs and newlines are dropped, so what stood
      // around them never joins into a character.
      {"https://example.com/\xC3\t\xA9", "https://example.com/%EF%BF%BD%EF%BF%BD"},
      {"https://example.com/?\xE2\x82\r\n\xAC", "https://example.com/?%EF%BF%BD%EF%BF%BD"},
      {"https://example.com/#\xF0\x9F\n\x98\x80x", "https://example.com/#%EF%BF%BD%EF%BF%BD%EF%BF%BDx"},
      {"https://example.com/\t\xC3\xA9\n", "https://example.com/%C3%A9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    const auto url = parse(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href, c.href);
  }
  // In a host the replacement character is not allowed at all.
  EXPECT_FALSE(parse("https://\xFF" "example.com/").has_value());
  EXPECT_FALSE(parse("https://%FF.example/").has_value());
}

TEST(UrlParse, ResolvesAgainstParsedBase) {
  struct Case {
    const char* base;
    const char* input;
    const char* href;  // nullptr: failure
  };
  const Case cases[] = {
      {"https://example.com/a/b?x#y", "c", "https://example.com/a/c"},
      {"https://example.com/a/b?x#y", "", "https://example.com/a/b?x"},
      {"https://example.com/a/b?x#y", "//other.org/p", "https://other.org/p"},
      {"https://user:pw@example.com:8443/a/b", "../c?d", "https://user:pw@example.com:8443/c?d"},
      // An empty query of the base is kept, a missing one stays missing;
      // the components alone cannot tell these apart.
      {"https://example.com/a?", "", "https://example.com/a?"},
      {"https://example.com/a?#", "#f", "https://example.com/a?#f"},
      {"https://example.com/a", "", "https://example.com/a"},
      {"file:///C:/dir/file", "..", "file:///C:/"},
      {"file:///C:/dir/file", "/x", "file:///C:/x"},
      {"sc:opaque?q", "#f", "sc:opaque?q#f"},
      {"sc:opaque", "other", nullptr},
      {"sc:/.//p", "", "sc:/.//p"},
      {"sc:/.//p", "x", "sc:/.//x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.input);
    const auto base = parse(c.base);
    ASSERT_TRUE(base.has_value());
    const auto url = parse(c.input, &*base);
    if (!c.href) {
      EXPECT_FALSE(url.has_value());
      continue;
    }
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href, c.href);
  }
}

TEST(UrlParse, HostileInputEndsWithoutHarm) {
  // Long runs that exercise path popping, huge numbers and deep escapes.
  std::string dots = "https://example.com/";
  for (int i = 0; i < 100000; ++i) dots += "a/../%2e%2e/";
  const auto popped = parse(dots);
  ASSERT_TRUE(popped.has_value());
  EXPECT_EQ(popped->pathname, "/");

  EXPECT_FALSE(parse("http://0x" + std::string(5000, 'f') + "/").has_value());
  EXPECT_FALSE(parse("http://example.com:" + std::string(5000, '9') + "/").has_value());
  const auto zero_port = parse("http://example.com:" + std::string(5000, '0') + "80/");
  ASSERT_TRUE(zero_port.has_value());
  EXPECT_EQ(zero_port->port, "");

  std::string embedded_nul("https://example.com/a\0b?c\0d", 27);
  const auto nul = parse(embedded_nul);
  ASSERT_TRUE(nul.has_value());
  EXPECT_EQ(nul->href, "https://example.com/a%00b?c%00d");

  // Labels longer than DNS allows are fine; past the punycode encoder's
  // limit (1000 code points a label) the host is refused, as in browsers.
  auto idn_host = [](int letters) {
    std::string s = "https://";
    for (int i = 0; i < letters; ++i) s += "\xC3\xA9";
    return s + ".example/";
  };
  const auto idn = parse(idn_host(500));
  ASSERT_TRUE(idn.has_value());
  EXPECT_EQ(idn->hostname.rfind("xn--", 0), 0u);
  EXPECT_FALSE(parse(idn_host(5000)).has_value());
}

TEST(UrlencodedParse, SplitsAndDecodesPairs) {
  struct Case {
    const char* query;
    Pairs pairs;
  };
  const Case cases[] = {
      {"", {}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"&&a&=&", {{"a", ""}, {"", ""}}},
      {"k=a=b", {{"k", "a=b"}}},
      {"q=hiv+test%21", {{"q", "hiv test!"}}},
      {"%2B=%2b+", {{"+", "+ "}}},
      {"?a=1", {{"?a", "1"}}},
      {"x=%zz%4&y=%", {{"x", "%zz%4"}, {"y", "%"}}},
      {"x=%E2%82%AC&y=\xE2\x82\xAC", {{"x", "\xE2\x82\xAC"}, {"y", "\xE2\x82\xAC"}}},
      // Bytes that are not UTF-8, escaped or raw, become U+FFFD.
      {"x=%FF&y=%E2%82&z=\xC3", {{"x", "\xEF\xBF\xBD"}, {"y", "\xEF\xBF\xBD"}, {"z", "\xEF\xBF\xBD"}}},
      {"a=b&a=c", {{"a", "b"}, {"a", "c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(parse_urlencoded(c.query), c.pairs);
  }
}

TEST(UrlencodedParse, SerialisationRoundTrips) {
  const Pairs pairs = {{"a b", "c&d=\xC3\xA9"}, {"*-._", "~!'()+%"}, {"", ""}};
  const std::string text = serialize_urlencoded(pairs);
  EXPECT_EQ(text, "a+b=c%26d%3D%C3%A9&*-._=%7E%21%27%28%29%2B%25&=");
  EXPECT_EQ(parse_urlencoded(text), pairs);
}

}  // namespace
