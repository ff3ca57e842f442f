// The one result type of every fallible call: a value, or the reason the call
// failed. Plain data with public members, so a caller reads `ok`, `value` and
// `error` directly; nothing here throws.
//
//   Result<fs::path> copy(...);   // return path;  or  return failure("...");
//   Result<> remove(...);         // return {};    or  return failure("...");
#pragma once

#include <string>
#include <utility>

namespace cw {

// The error side of a Result, convertible to any Result with that error type.
template <typename E = std::string>
struct Failure {
  E error;
};

inline Failure<std::string> failure(std::string error) { return {std::move(error)}; }

template <typename T = void, typename E = std::string>
struct [[nodiscard]] Result {
  bool ok = true;
  T value{};
  E error{};

  Result() = default;
  Result(T v) : ok(true), value(std::move(v)) {}  // NOLINT: a value is a success
  Result(Failure<E> f) : ok(false), error(std::move(f.error)) {}  // NOLINT

  static Result success(T v) { return Result(std::move(v)); }
  static Result failure(E e) { return Result(Failure<E>{std::move(e)}); }

  explicit operator bool() const { return ok; }
};

// A call that yields nothing but may fail.
template <typename E>
struct [[nodiscard]] Result<void, E> {
  bool ok = true;
  E error{};

  Result() = default;
  Result(Failure<E> f) : ok(false), error(std::move(f.error)) {}  // NOLINT

  static Result success() { return Result(); }
  static Result failure(E e) { return Result(Failure<E>{std::move(e)}); }

  explicit operator bool() const { return ok; }
};

}  // namespace cw
