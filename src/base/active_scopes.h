// A process-wide value that lives while at least one scope holds it: the
// first scope to enter makes it, later ones share it, and it goes when the
// last scope has left (users that took it keep their copy until they end).
// Safe to use from any thread. Holds nothing of its own beyond that value.
#pragma once

#include <memory>
#include <mutex>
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

}  // namespace cw
