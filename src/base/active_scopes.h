// A process-wide value that lives while at least one scope holds it: the
// first scope to enter makes it, later ones share it, and it goes when the
// last scope has left (users that took it keep their copy until they end).
// Safe to use from any thread. Holds nothing of its own beyond that value.
// Also the name by which such a scan-wide set knows a store file.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace cw {

template <typename T>
class ActiveScopes {
 public:
  // Enters a scope; `make()` gives the value when this is the first.
  template <typename Make>
  void enter(Make&& make) {
    std::lock_guard lock(mutex_);
    if (scopes_++ == 0) value_ = std::forward<Make>(make)();
  }
  void leave() {
    std::lock_guard lock(mutex_);
    if (--scopes_ == 0) value_.reset();
  }
  // The value while a scope lives, else none.
  std::shared_ptr<T> current() {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  std::mutex mutex_;
  int scopes_ = 0;
  std::shared_ptr<T> value_;
};

// The name a scan-wide set knows a store file by: its absolute, normalised
// path (the path as given when that cannot be made), so every reader of one
// file meets the same entry however it spelled the path.
inline std::string shared_store_key(const std::filesystem::path& source) {
  std::error_code ec;
  const std::filesystem::path key = std::filesystem::absolute(source, ec).lexically_normal();
  return ec ? source.native() : key.native();
}

}  // namespace cw
