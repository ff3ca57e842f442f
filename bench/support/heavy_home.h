// A generated "heavy user" home for benchmarks: five Chromium-family
// profiles, Safari and Firefox, with the real browsers' schemas and sizes
// far beyond a typical machine. Writes only below the folder it is given.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace cw::bench {

namespace fs = std::filesystem;

struct HeavySizes {
  std::size_t chromium_urls = 100000;    // per Chromium-family profile (one visit row each)
  std::size_t chromium_cookies = 50000;  // per Chromium-family profile
  std::size_t chromium_searches = 2000;  // keyword search terms per profile
  std::size_t chromium_logins = 200;
  std::size_t chromium_autofill = 2000;
  std::size_t safari_visits = 300000;    // over safari_visits / 5 history items
  std::size_t firefox_places = 100000;   // each with a last visit and one visit row
};

// The default sizes multiplied by `scale` (at least one row of each).
HeavySizes heavy_sizes(double scale = 1.0);

// Builds every store below `home`, laid out as the platform layout table
// places it relative to a home folder, and returns the database files
// written. Deterministic for given sizes.
std::vector<fs::path> build_heavy_home(const fs::path& home, const HeavySizes& sizes);

}  // namespace cw::bench
