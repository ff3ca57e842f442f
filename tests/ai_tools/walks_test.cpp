// The three folder walks and the folder-handle walker under them.
#include "ai_tools/walks.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/dir_walk.h"
#include "support/temp_home.h"

namespace cw::ai_tools {
namespace {

namespace fs = std::filesystem;
using testing::TempHome;
using Walks = TempHome;

TEST_F(Walks, DirSizeCountsRegularFilesOnlyAndNeverFollowsLinksBelowTheRoot) {
  const fs::path top = folder(root_ / "top");
  file(top / "a.bin", 100);
  file(top / "empty", 0);
  file(top / "sub" / "b.bin", 20);
  file(top / "sub" / "deeper" / "c.bin", 3);
  folder(top / "sub" / "empty-folder");
  file(root_ / "documents" / "large.pdf", 5000);
  link(root_ / "documents", top / "docs-link");
  fs::create_symlink(root_ / "documents" / "large.pdf", top / "file-link");
  fifo(top / "sub" / "pipe");  // would block forever if it were opened
  socket_file(top / "sock");

  EXPECT_EQ(dir_size(top), 123u);
  EXPECT_EQ(folder_figures(top).bytes, 123u);
  // A link at the starting path itself is followed, as for any path given.
  link(top, root_ / "top-link");
  EXPECT_EQ(dir_size(root_ / "top-link"), 123u);
  // Nothing to list: 0.
  EXPECT_EQ(dir_size(root_ / "missing"), 0u);
  EXPECT_EQ(dir_size(top / "a.bin"), 0u);
}

TEST_F(Walks, NewestMtimeTakesEveryEntryButNotTheFolderItselfNorLinkTargets) {
  const fs::path top = folder(root_ / "top");
  file(root_ / "documents" / "new.txt", 1);
  mtime(root_ / "documents" / "new.txt", 2'000'000'000);
  file(top / "old.txt", 1);
  file(top / "sub" / "mid.txt", 1);
  file(top / "before-1970.txt", 1);
  link(root_ / "documents", top / "docs-link");
  mtime(top / "old.txt", 1'000'000'000);
  mtime(top / "sub" / "mid.txt", 1'100'000'000);
  mtime(top / "before-1970.txt", -100);
  mtime(top / "sub", 1'050'000'000);
  mtime(top / "docs-link", 1'200'000'000);  // the link's own time counts
  mtime(top, 1'900'000'000);                // the folder's own time does not
  EXPECT_EQ(newest_mtime(top), 1'200'000'000u);
  EXPECT_EQ(folder_figures(top).newest, 1'200'000'000u);

  fs::remove(top / "docs-link");
  EXPECT_EQ(newest_mtime(top), 1'100'000'000u);  // found below a sub-folder

  const fs::path only_old = folder(root_ / "only-old");
  file(only_old / "x", 1);
  mtime(only_old / "x", -5);
  EXPECT_EQ(newest_mtime(only_old), std::nullopt);
  EXPECT_EQ(newest_mtime(folder(root_ / "empty")), std::nullopt);
  EXPECT_EQ(newest_mtime(root_ / "missing"), std::nullopt);
}

TEST_F(Walks, CountJsonlMatchesTheExactExtensionCaseSensitively) {
  struct Case {
    const char* name;
    bool counted;
  };
  const Case cases[] = {
      {"a.jsonl", true},       {"x.y.jsonl", true},  {"..jsonl", true},   {"A.JSONL", false},
      {"b.Jsonl", false},      {"a.jsonl.bak", false}, {".jsonl", false}, {"jsonl", false},
      {"a.json", false},       {"a.jsonl.", false},  {"a.ljsonl", false},
  };
  const fs::path top = folder(root_ / "top");
  std::uint64_t expected = 0;
  int i = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(has_jsonl_extension(c.name), c.counted) << c.name;
    file(top / ("d" + std::to_string(i++)) / c.name, 1);
    expected += c.counted ? 1 : 0;
  }
  // Folders and links are not files, whatever their names.
  folder(top / "folder.jsonl");
  file(root_ / "elsewhere" / "hidden.jsonl", 1);
  link(root_ / "elsewhere", top / "linked.jsonl");
  fs::create_symlink(root_ / "elsewhere" / "hidden.jsonl", top / "file-link.jsonl");
  EXPECT_EQ(count_jsonl(top), expected);
  EXPECT_EQ(count_jsonl(root_ / "missing"), 0u);
}

// Chains far deeper than the number of handles kept open, with siblings left
// to visit at every level, so handles are closed and later reopened by name.
TEST_F(Walks, DeepTreesAreWalkedCompletelyWithFewOpenHandles) {
  constexpr int kDepth = 150;
  const fs::path top = folder(root_ / "top");
  fs::path level = top;
  for (int i = 0; i < kDepth; ++i) {
    file(level / ("f" + std::to_string(i)), 1);
    file(level / ("s" + std::to_string(i) + "a") / "g", 2);
    file(level / ("s" + std::to_string(i) + "b") / "g", 4);
    level /= "d";
  }
  EXPECT_EQ(dir_size(top), kDepth * 7u);

  for (std::size_t max_open : {2u, 3u, 8u}) {
    std::uint64_t files = 0;
    dir_walk::walk(dir_walk::open_root(top), [&](int, const char*, unsigned char type) {
      if (type == DT_REG) ++files;
      return type == DT_DIR;
    }, max_open);
    EXPECT_EQ(files, kDepth * 3u) << "max_open " << max_open;
  }
}

// A folder already listed is replaced by a link to elsewhere before the walk
// enters it: the link is refused, nothing behind it is visited.
TEST_F(Walks, AFolderSwappedForALinkMidWalkIsNotEntered) {
  const fs::path top = folder(root_ / "top");
  file(top / "x" / "x-file");
  file(top / "y" / "y-file");
  file(root_ / "documents" / "outside-file");
  bool swapped = false;
  std::vector<std::string> seen;
  dir_walk::walk(dir_walk::open_root(top), [&](int, const char* name, unsigned char type) {
    if (!swapped) {
      swapped = true;
      fs::rename(top / "y", root_ / "y-moved");
      link(root_ / "documents", top / "y");
    }
    seen.emplace_back(name);
    return type == DT_DIR;
  });
  EXPECT_NE(std::find(seen.begin(), seen.end(), "x-file"), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), "outside-file"), seen.end());
}

// A folder whose handle was closed to save descriptors is reopened by name;
// when the name now leads to another folder, the rest of it is skipped.
TEST_F(Walks, AReopenedFolderMustStillBeTheSameFolder) {
  const fs::path top = folder(root_ / "top");
  file(top / "a" / "b1" / "f", 1);
  file(top / "a" / "b2" / "f", 1);

  auto run = [&](bool swap) {
    std::vector<std::string> seen;
    dir_walk::walk(dir_walk::open_root(top), [&](int, const char* name, unsigned char type) {
      if (swap && std::string(name) == "f" && seen.empty()) {
        fs::rename(top / "a", root_ / "a-moved");
        file(top / "a" / "b1" / "intruder", 1);
        file(top / "a" / "b2" / "intruder", 1);
      }
      if (type == DT_REG) seen.emplace_back(name);
      return type == DT_DIR;
    }, /*max_open=*/2);
    return seen;
  };
  EXPECT_EQ(run(false), (std::vector<std::string>{"f", "f"}));
  EXPECT_EQ(run(true), (std::vector<std::string>{"f"}));
}

}  // namespace
}  // namespace cw::ai_tools
