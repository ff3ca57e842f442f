// Conformance against the web-platform-tests URL parsing data
// (urltestdata.json): every case is parsed, with its base when it has one,
// and all ten components are compared.
#include "url/url.h"

#include "base/json.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

namespace {

using cw::url::Url;

// Cases of the data file that are known not to pass, keyed by input and base
// (base "-" when the case has none), each with a comment giving the reason.
// Empty: every case passes. A listed case that starts passing is reported so
// that the list stays true.
const std::set<std::pair<std::string, std::string>>& known_failures() {
  static const std::set<std::pair<std::string, std::string>> cases = {};
  return cases;
}

std::string component(const Url& u, const std::string& name) {
  if (name == "href") return u.href;
  if (name == "protocol") return u.protocol;
  if (name == "username") return u.username;
  if (name == "password") return u.password;
  if (name == "host") return u.host;
  if (name == "hostname") return u.hostname;
  if (name == "port") return u.port;
  if (name == "pathname") return u.pathname;
  if (name == "search") return u.search;
  return u.hash;
}

// Empty when the case passes, else what went wrong.
std::string check_case(const cw::Json& c) {
  const std::string input = c.at("input").get<std::string>();
  const bool expect_failure = c.value("failure", false);
  std::optional<Url> base;
  if (c.contains("base") && !c.at("base").is_null()) {
    auto parsed_base = cw::url::parse(c.at("base").get<std::string>());
    if (!parsed_base) return expect_failure ? "" : "base did not parse";
    base = std::move(*parsed_base);
  }
  const auto url = cw::url::parse(input, base ? &*base : nullptr);
  if (expect_failure) return url ? "parsed as " + url->href + " but should fail" : "";
  if (!url) return "failed to parse";
  std::string problems;
  for (const char* name : {"href", "protocol", "username", "password", "host", "hostname", "port",
                           "pathname", "search", "hash"}) {
    const std::string want = c.at(name).get<std::string>();
    const std::string got = component(*url, name);
    if (got != want) problems += std::string(name) + ": got \"" + got + "\" want \"" + want + "\"; ";
  }
  // Serialising is stable: the href parses back to itself.
  const auto again = cw::url::parse(url->href);
  if (!again || again->href != url->href)
    problems += "href does not parse back to itself: \"" + (again ? again->href : "failure") + "\"; ";
  if (c.contains("searchParams")) {
    const std::string query = url->search.empty() ? "" : url->search.substr(1);
    const std::string got = cw::url::serialize_urlencoded(cw::url::parse_urlencoded(query));
    if (got != c.at("searchParams").get<std::string>())
      problems += "searchParams: got \"" + got + "\"; ";
  }
  return problems;
}

TEST(UrlTestData, EveryCaseParsesAsExpected) {
  const std::string path = std::string(CW_TEST_DATA_DIR) + "/urltestdata.json";
  std::ifstream file(path);
  if (!file) GTEST_SKIP() << "no URL test data at " << path;
  std::stringstream text;
  text << file.rdbuf();
  const cw::Json cases = cw::Json::parse(text.str());

  int total = 0, passed = 0, known = 0;
  for (const cw::Json& c : cases) {
    if (!c.is_object()) continue;  // comments
    ++total;
    const std::string input = c.at("input").get<std::string>();
    const std::string base =
        c.contains("base") && !c.at("base").is_null() ? c.at("base").get<std::string>() : "-";
    const bool expected_to_fail = known_failures().count({input, base}) != 0;
    const std::string problems = check_case(c);
    if (problems.empty()) {
      ++passed;
      if (expected_to_fail)
        ADD_FAILURE() << "listed as a known failure but passes: \"" << input << "\" base \"" << base << "\"";
    } else if (expected_to_fail) {
      ++known;
    } else {
      ADD_FAILURE() << "\"" << input << "\" base \"" << base << "\": " << problems;
    }
  }
  std::cout << "urltestdata.json: " << passed << " of " << total << " cases pass (" << known
            << " known failures)\n";
  EXPECT_GT(total, 0);
}

}  // namespace
