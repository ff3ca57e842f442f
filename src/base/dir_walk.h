// The one folder walker of the back end: depth-first walks over open folder
// handles (the AI-tool walks, the cache clearing, the prompt scan's folder
// search and every folder listing). Every folder below the starting one is opened
// relative to its parent's handle and never through a symbolic link, so a
// folder swapped for a link while a walk runs can never lead it elsewhere.
// Nothing here follows a link below the start, opens a file, or writes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cw::dir_walk {

// Opens a folder to walk, following a symbolic link at the path itself.
// Returns -1 when the path is not a folder that can be opened.
int open_root(const std::filesystem::path& path);
// Opens the sub-folder `name` of an open folder; never through a link and
// never anything but a folder (a FIFO or a socket is not opened). -1 on failure.
int open_child(int dir_fd, const char* name);

// The entries of one folder, read in full before any is handled, in listing
// order. "." and ".." are left out.
class Listing {
 public:
  // Replaces the contents with the entries of the open folder; false (and
  // empty) when the folder cannot be read.
  bool read(int dir_fd);

  struct Entry {
    const char* name;
    unsigned char type;  // a DT_* value from the listing; DT_UNKNOWN when the file system gives none
  };
  class Iterator {
   public:
    explicit Iterator(const char* p) : p_(p) {}
    Entry operator*() const { return {p_ + 1, static_cast<unsigned char>(*p_)}; }
    Iterator& operator++();
    bool operator!=(const Iterator& o) const { return p_ != o.p_; }

   private:
    const char* p_;
  };
  Iterator begin() const { return Iterator(arena_.data()); }
  Iterator end() const { return Iterator(arena_.data() + arena_.size()); }

 private:
  // Each entry: one type byte, the name, a terminating NUL.
  std::vector<char> arena_;
};

// The folders of one walk still to be visited, with their open handles. Only
// the most recent few handles stay open, so a tree of any depth never runs
// out of descriptors; a folder whose handle was closed is reopened name by
// name from an open ancestor and must still be the same folder (device and
// inode), or the rest of it is skipped.
class FolderStack {
 public:
  // Takes ownership of the open folder `root_fd` (may be -1: nothing to walk).
  explicit FolderStack(int root_fd, std::size_t max_open = kDefaultMaxOpen);
  ~FolderStack();
  FolderStack(const FolderStack&) = delete;
  FolderStack& operator=(const FolderStack&) = delete;

  // The handle of the next folder to list, or -1 when the walk is over. The
  // handle stays valid until the next call.
  int next();
  // Queues a sub-folder (by name) of the folder last returned by next().
  void enter(std::string_view name);

  static constexpr std::size_t kDefaultMaxOpen = 32;

 private:
  struct Frame {
    int fd = -1;
    std::string name;  // relative to the parent frame
    std::vector<std::string> pending;
    dev_t dev = 0;  // recorded when the handle is closed early
    ino_t ino = 0;
    bool listed = false;
  };
  bool reopen(std::size_t index);
  void limit_open();
  void pop();

  std::vector<Frame> frames_;
  std::size_t max_open_;
  std::size_t open_ = 0;
};

// Walks the folder open as `root_fd` (owned; -1 walks nothing) depth first.
// visit(dir_fd, name, type) is called once per entry of every folder reached,
// with the handle of the folder that holds the entry; it returns true when the
// entry is a folder to walk as well.
template <class Visit>
void walk(int root_fd, Visit&& visit, std::size_t max_open = FolderStack::kDefaultMaxOpen) {
  FolderStack stack(root_fd, max_open);
  Listing listing;
  for (int fd = stack.next(); fd >= 0; fd = stack.next()) {
    if (!listing.read(fd)) continue;
    for (const Listing::Entry e : listing)
      if (visit(fd, e.name, e.type)) stack.enter(e.name);
  }
}

}  // namespace cw::dir_walk
