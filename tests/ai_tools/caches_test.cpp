// The cache folder list, the size estimate and the clearing.
#include "ai_tools/caches.h"

#include <grp.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace cw::ai_tools {
namespace {

namespace fs = std::filesystem;
using testing::TempHome;

class CacheClear : public TempHome {
 protected:
  fs::path caches() const { return home_ / "Library/Caches"; }
  std::vector<fs::path> home_caches() const {
    std::vector<fs::path> out;
    for (const char* name : {"com.openai.chat", "ChatGPTHelper", "Claude", "Cursor", "Perplexity",
                             "com.todesktop.230313mzl4w4u92", "ai.perplexity.mac"})
      out.push_back(caches() / name);
    return out;
  }
  static std::vector<fs::path> system_caches(const fs::path& c) {
    return {c / "com.openai.chat", c / "com.anthropic.claudefordesktop", c / "com.todesktop.230313mzl4w4u92",
            c / "ai.perplexity.mac"};
  }
  // Hands a folder tree to another account (needs root).
  static void give_to(const fs::path& p, uid_t uid) {
    ASSERT_EQ(::lchown(p.c_str(), uid, uid), 0);
    if (fs::is_directory(fs::symlink_status(p)))
      for (const auto& e : fs::recursive_directory_iterator(p)) {
        ASSERT_EQ(::lchown(e.path().c_str(), uid, uid), 0);
      }
  }
};

TEST_F(CacheClear, SafeCachePathsUsesOnlyThisUsersSystemCacheFolder) {
  EXPECT_EQ(safe_cache_paths(), home_caches());  // the root does not exist

  file(system_cache_root_ / "zz");  // entries that are not folders are passed over
  file(system_cache_root_ / "ab" / "cdef" / "C");
  if (::geteuid() == 0) {
    // Another account's cache folder is listable by root but is never this user's.
    folder(system_cache_root_ / "aa" / "other" / "C" / "com.openai.chat");
    give_to(system_cache_root_ / "aa" / "other" / "C", 65534);
  }
  EXPECT_EQ(safe_cache_paths(), home_caches());

  const fs::path c = folder(system_cache_root_ / "xy" / "mine" / "C");
  std::vector<fs::path> expected = home_caches();
  for (const fs::path& p : system_caches(c)) expected.push_back(p);
  EXPECT_EQ(safe_cache_paths(), expected);
}

// The folders the interface lists are the folders a clear empties, each with a
// kind of the layout's cache_kinds and a reason, on both layouts.
TEST_F(CacheClear, CacheFoldersNameExactlyTheFoldersAClearEmpties) {
  folder(system_cache_root_ / "xy" / "mine" / "C");
  for (const platform::Layout* layout : {&platform::MACOS_LAYOUT, &platform::LINUX_LAYOUT}) {
    SCOPED_TRACE(std::string(layout->name));
    platform::select_layout(layout);
    const std::vector<CacheFolder> folders = cache_folders();
    std::vector<fs::path> paths;
    for (const CacheFolder& f : folders) paths.emplace_back(f.path);
    EXPECT_EQ(paths, safe_cache_paths());
    const std::vector<std::string> kinds = cache_kinds();
    for (const CacheFolder& f : folders) {
      EXPECT_FALSE(f.reason.empty()) << f.path;
      if (f.kind != "system cache") {
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), f.kind), kinds.end()) << f.kind;
      }
    }
    // No Mac folder is named on Linux.
    if (layout == &platform::LINUX_LAYOUT) {
      for (const CacheFolder& f : folders) EXPECT_EQ(f.path.find("Library/"), std::string::npos) << f.path;
    }
  }
  platform::select_layout(&platform::MACOS_LAYOUT);
}

TEST_F(CacheClear, ClearDeletesEveryRegularFileAndNothingElse) {
  const fs::path claude = caches() / "Claude";
  file(claude / "a.bin", 100);
  file(claude / "Cache_Data" / "f_0001", 2000);
  file(claude / "Cache_Data" / "index" / "deep" / "x", 5);
  file(root_ / "documents" / "letter.pdf", 777);
  file(root_ / "documents" / "sub" / "notes.txt", 10);
  link(root_ / "documents", claude / "docs");
  fs::create_symlink(root_ / "documents" / "letter.pdf", claude / "letter-link");
  fifo(claude / "Cache_Data" / "pipe");  // opening it would block forever
  socket_file(claude / "sock");
  // Only empty files: deleted and counted, but no byte freed.
  file(caches() / "Cursor" / "e1");
  file(caches() / "Cursor" / "sub" / "e2");
  const fs::path c = folder(system_cache_root_ / "xy" / "mine" / "C");
  file(c / "com.openai.chat" / "blob", 300);
  file(c / "unrelated.app" / "keep", 50);  // not one of the cache folders

  EXPECT_EQ(estimate_ai_cache_size(), 2405u);
  const ClearAiCachesResult r = clear_ai_caches_blocking();
  EXPECT_EQ(dump_json(to_json(r)),
            R"j({"bytes_freed":2405,"files_deleted":6,"dirs_cleared":2,"paths_cleared":[")j" + claude.string() +
                R"j(",")j" + (c / "com.openai.chat").string() + R"j("]})j");

  EXPECT_FALSE(fs::exists(claude / "a.bin"));
  EXPECT_FALSE(fs::exists(caches() / "Cursor" / "e1"));
  EXPECT_TRUE(fs::is_directory(claude / "Cache_Data" / "index" / "deep"));  // folders stay, emptied
  EXPECT_TRUE(fs::is_directory(caches() / "Cursor" / "sub"));
  EXPECT_TRUE(fs::is_symlink(claude / "docs"));
  EXPECT_TRUE(fs::is_symlink(claude / "letter-link"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(claude / "Cache_Data" / "pipe")));
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(claude / "sock")));
  EXPECT_EQ(fs::file_size(root_ / "documents" / "letter.pdf"), 777u);
  EXPECT_TRUE(fs::exists(root_ / "documents" / "sub" / "notes.txt"));
  EXPECT_TRUE(fs::exists(c / "unrelated.app" / "keep"));

  // Nothing left: the next clear frees nothing and names no folder.
  EXPECT_EQ(estimate_ai_cache_size(), 0u);
  EXPECT_EQ(dump_json(to_json(clear_ai_caches_blocking())),
            R"j({"bytes_freed":0,"files_deleted":0,"dirs_cleared":0,"paths_cleared":[]})j");
}

TEST_F(CacheClear, ACacheRootThatIsALinkIsSkippedAndReported) {
  // A cache root pointing at a documents folder: nothing behind it is
  // counted or deleted, and the answer names it as skipped.
  file(root_ / "documents" / "letter.pdf", 40);
  file(root_ / "documents" / "sub" / "notes.txt", 7);
  link(root_ / "documents", caches() / "Perplexity");
  file(caches() / "Claude" / "blob", 5);
  EXPECT_EQ(estimate_ai_cache_size(), 5u);
  const ClearAiCachesResult r = clear_ai_caches_blocking();
  EXPECT_EQ(dump_json(to_json(r)),
            R"j({"bytes_freed":5,"files_deleted":1,"dirs_cleared":1,"paths_cleared":[")j" +
                (caches() / "Claude").string() + R"j("],"paths_skipped":[")j" + (caches() / "Perplexity").string() +
                R"j("]})j");
  EXPECT_EQ(fs::file_size(root_ / "documents" / "letter.pdf"), 40u);
  EXPECT_EQ(fs::file_size(root_ / "documents" / "sub" / "notes.txt"), 7u);
  EXPECT_TRUE(fs::is_symlink(caches() / "Perplexity"));

  // The same for a link to a single file, and for clear_folder called alone.
  fs::remove(caches() / "Perplexity");
  link(root_ / "documents" / "letter.pdf", caches() / "Perplexity");
  EXPECT_EQ(clear_ai_caches_blocking().paths_skipped.size(), 1u);
  link(root_ / "documents", root_ / "doc-link");
  EXPECT_FALSE(clear_folder(root_ / "doc-link").opened);
  EXPECT_EQ(open_cache_root(caches() / "Perplexity"), -1);
  EXPECT_EQ(fs::file_size(root_ / "documents" / "letter.pdf"), 40u);
}

TEST_F(CacheClear, PathsClearedAreValidUtf8) {
  const fs::path odd_home = folder(root_ / "h\xff");
  ::setenv("HOME", odd_home.c_str(), 1);
  file(odd_home / "Library/Caches/Claude" / "f", 1);
  const ClearAiCachesResult r = clear_ai_caches_blocking();
  ASSERT_EQ(r.paths_cleared.size(), 1u);
  EXPECT_EQ(r.paths_cleared[0], sanitize_utf8((odd_home / "Library/Caches/Claude").native()));
}

// A file in a read-only folder cannot be deleted by its owner: it stays, is
// not counted, and the rest is still cleared. Root ignores permissions, so
// then the clear runs in a child process as an unprivileged account.
TEST_F(CacheClear, AFileThatCannotBeDeletedIsSkippedAndNotCounted) {
  const fs::path claude = caches() / "Claude";
  file(claude / "rw.bin", 10);
  file(claude / "locked" / "ro.bin", 20);
  fs::permissions(claude / "locked" / "ro.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  std::string answer;
  if (::geteuid() != 0) {
    fs::permissions(claude / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    answer = dump_json(to_json(clear_ai_caches_blocking()));
  } else {
    constexpr uid_t kNobody = 65534;
    give_to(root_, kNobody);
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(claude / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipe_fds[0]);
      if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
          ::setresuid(kNobody, kNobody, kNobody) != 0)
        ::_exit(3);
      const std::string out = dump_json(to_json(clear_ai_caches_blocking()));
      const bool written = ::write(pipe_fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
      ::_exit(written ? 0 : 4);
    }
    ::close(pipe_fds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot switch to an unprivileged account";
    ASSERT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(answer, R"j({"bytes_freed":10,"files_deleted":1,"dirs_cleared":1,"paths_cleared":[")j" + claude.string() +
                        R"j("]})j");
  EXPECT_TRUE(fs::exists(claude / "locked" / "ro.bin"));
  EXPECT_FALSE(fs::exists(claude / "rw.bin"));
}

}  // namespace
}  // namespace cw::ai_tools
