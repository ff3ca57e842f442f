#include "support/heavy_home.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "../../tests/fixtures/browser_fixtures.h"
#include "base/platform.h"
#include "browsers/catalog.h"

namespace cw::bench {

namespace {

using namespace cw::fixtures;
using browsers::BrowserKind;

// A browser's native data folder (Safari: its history database) below `home` on the active layout.
fs::path at(const fs::path& home, BrowserKind kind) {
  return home / platform::path_on(browsers::info(kind).native.data, platform::active_layout());
}

// Host names with a long tail: a few hosts take most visits and cookies.
class Hosts {
 public:
  explicit Hosts(std::uint32_t seed) : rng_(seed) {}
  std::string site() {
    const auto rank = static_cast<std::size_t>(std::pow(unit_(rng_), 3.0) * 6000);
    static const char* tlds[] = {".com", ".org", ".net", ".co.uk", ".de", ".io"};
    return (rank % 3 == 0 ? "www." : "") + std::string("site") + std::to_string(rank) + tlds[rank % 6];
  }
  // Cookie hosts: one in five belongs to a tracker, some with a leading dot.
  std::string cookie_host() {
    const auto pick = static_cast<std::size_t>(unit_(rng_) * 100);
    if (pick < 20) {
      static const char* trackers[] = {".doubleclick.net", "stats.g.doubleclick.net", ".google-analytics.com",
                                       ".facebook.com", "ads.linkedin.com", ".scorecardresearch.com",
                                       "pixel.quantserve.com", ".criteo.com", "ib.adnxs.com", ".hotjar.com"};
      return trackers[pick % 10];
    }
    std::string host = site();
    return pick % 2 ? "." + host : host;
  }
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(unit_(rng_) * static_cast<double>(hi - lo));
  }

 private:
  std::mt19937 rng_;
  std::uniform_real_distribution<double> unit_{0.0, 1.0};
};

constexpr std::int64_t OLDEST = 1262304000;  // 2010-01-01
constexpr std::int64_t NEWEST = 1735689600;  // 2025-01-01

void chromium_profile(const fs::path& dir, const HeavySizes& n, std::uint32_t seed, std::vector<fs::path>& files) {
  Hosts hosts(seed);
  {
    auto h = create_chromium_history(dir / "History");
    h.begin();
    for (std::size_t i = 0; i < n.chromium_urls; ++i) {
      const std::string url = "https://" + hosts.site() + "/page/" + std::to_string(i) + "?ref=" + std::to_string(i % 97);
      const auto id = add_chromium_url(h, {url, "Page " + std::to_string(i) + " of a long browsing history",
                                           1 + hosts.between(0, 40), chromium_time(hosts.between(OLDEST, NEWEST))});
      if (i < n.chromium_searches) add_chromium_search(h, id, "search words " + std::to_string(i));
    }
    h.commit();
  }
  {
    auto c = create_chromium_cookies(dir / "Network" / "Cookies");
    c.begin();
    for (std::size_t i = 0; i < n.chromium_cookies; ++i) add_chromium_cookie(c, hosts.cookie_host());
    c.commit();
  }
  {
    auto l = create_chromium_login_data(dir / "Login Data");
    l.begin();
    for (std::size_t i = 0; i < n.chromium_logins; ++i)
      add_chromium_login(l, "https://login" + std::to_string(i) + ".test/", "user" + std::to_string(i));
    l.commit();
  }
  {
    auto w = create_chromium_web_data(dir / "Web Data");
    w.begin();
    for (std::size_t i = 0; i < n.chromium_autofill; ++i)
      add_chromium_autofill(w, "field" + std::to_string(i % 40), "value " + std::to_string(i));
    w.commit();
  }
  for (const char* f : {"History", "Network/Cookies", "Login Data", "Web Data"}) files.push_back(dir / f);
}

}  // namespace

HeavySizes heavy_sizes(double scale) {
  const HeavySizes base;
  auto s = [scale](std::size_t v) { return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(v * scale))); };
  return {s(base.chromium_urls), s(base.chromium_cookies), s(base.chromium_searches), s(base.chromium_logins),
          s(base.chromium_autofill), s(base.safari_visits), s(base.firefox_places)};
}

std::vector<fs::path> build_heavy_home(const fs::path& home, const HeavySizes& n) {
  std::vector<fs::path> files;
  std::uint32_t seed = 1;
  for (BrowserKind kind : {BrowserKind::Chrome, BrowserKind::Edge, BrowserKind::Brave, BrowserKind::Vivaldi})
    chromium_profile(at(home, kind) / "Default", n, seed++, files);
  chromium_profile(at(home, BrowserKind::Opera), n, seed++, files);

  Hosts hosts(100);
  {
    const fs::path file = at(home, BrowserKind::Safari);
    auto s = create_safari_history(file);
    s.begin();
    const std::size_t items = std::max<std::size_t>(1, n.safari_visits / 5);
    std::vector<std::int64_t> ids;
    ids.reserve(items);
    for (std::size_t i = 0; i < items; ++i)
      ids.push_back(add_safari_item(s, "https://" + hosts.site() + "/article/" + std::to_string(i), 5));
    for (std::size_t v = 0; v < n.safari_visits; ++v)
      add_safari_visit(s, ids[v % items], safari_time(static_cast<double>(hosts.between(OLDEST, NEWEST)) + 0.25),
                       v % 7 ? std::optional<std::string>("Article " + std::to_string(v % items)) : std::nullopt);
    s.commit();
    files.push_back(file);
  }
  {
    const fs::path file = at(home, BrowserKind::Firefox) / "Profiles" / "heavy.default-release" / "places.sqlite";
    auto f = create_firefox_places(file);
    f.begin();
    for (std::size_t i = 0; i < n.firefox_places; ++i) {
      const std::int64_t when = firefox_time(hosts.between(OLDEST, NEWEST));
      const auto id = add_firefox_place(f, {"https://" + hosts.site() + "/p/" + std::to_string(i),
                                            "Place " + std::to_string(i), 1 + hosts.between(0, 20), when});
      f.run("INSERT INTO moz_historyvisits(from_visit,place_id,visit_date,visit_type,session,source) VALUES(0,?,?,1,0,0)",
            {id, when});
    }
    f.commit();
    files.push_back(file);
  }
  return files;
}

}  // namespace cw::bench
