// The browser catalog: display names, scan order and profile folders.
#include "browsers/catalog.h"
#include "base/platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace cw::browsers {
namespace {

TEST(Catalog, DisplayNamesAndOperaProfileWithoutDefault) {
  EXPECT_EQ(display_name(BrowserKind::Edge), "Microsoft Edge");
  EXPECT_EQ(INVENTORY_CHROMIUM_KINDS.front(), BrowserKind::Chrome);
  EXPECT_EQ(INVENTORY_CHROMIUM_KINDS.back(), BrowserKind::Vivaldi);
  const fs::path home = fs::temp_directory_path() / ("cw_cat_home_" + std::to_string(::getpid()));
  fs::create_directories(home / "Library/Application Support/com.operasoftware.Opera");
  const char* old = std::getenv("HOME");
  std::string saved = old ? old : "";
  setenv("HOME", home.c_str(), 1);
  platform::select_layout(&platform::MACOS_LAYOUT);
  EXPECT_EQ(profile_dir(BrowserKind::Opera), home / "Library/Application Support/com.operasoftware.Opera");
  EXPECT_EQ(profile_dir(BrowserKind::Chrome), std::nullopt);
  platform::select_layout(nullptr);
  setenv("HOME", saved.c_str(), 1);
  fs::remove_all(home);
}

}  // namespace
}  // namespace cw::browsers
