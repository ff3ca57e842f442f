// The one result type of every fallible call: a value, or the reason the call
// failed. Plain data with public members, so a caller reads `ok`, `value` and
// `error` directly; nothing here throws.
//
//   Result<fs::path> copy(...);   // return path;  or  return failure("...");
//   Result<> remove(...);         // return {};    or  return failure("...");
//
// The error convention, which every module follows:
//  1. A call that can fail returns Result<T> (Result<> when it yields
//     nothing), the failure carrying a reason a person can read ("cannot read
//     <file>: <errno text>"). A caller that only needs the value may test it
//     like a pointer: `if (auto r = f()) use(*r);` or `r->member`. A reason
//     of a richer type is Result<T, E> (E: a struct naming the step and the
//     text, as browsers::StoreFailure does).
//  2. std::optional<T> only where "nothing" is an ordinary answer and not a
//     failure: a look-up that finds nothing (an unset stored time, no profile
//     list, no warning to give, no damage found). Never as an error channel,
//     and never the reverse: a std::optional<Error> meaning "failed when
//     present" is a Result<>.
//  3. A stats (reporter) struct only for tolerant stream decoders, which
//     skip a damaged record, count it and go on (LevelDB's log::Reader::
//     Reporter is the model): decoders/leveldb.h's LevelDbStats,
//     json_strings.h's JsonStats and their kind. Such a decoder never fails
//     as a whole; what it skipped is counted where the caller can see it.
//  4. Exceptions never cross a module boundary. Code that calls a throwing
//     library (nlohmann::json, std::filesystem without error_code, the
//     standard containers' allocation) catches at its own edge and returns a
//     Result or counts the loss (an event listener's exception is counted by
//     EventBus::failed_deliveries()). The only exceptions left to fly are the
//     ones nobody expects (std::bad_alloc and the like); they stop at the
//     command table's guard (commands::run_guarded), which names them in the
//     command's failure ("<prefix><what()>").
//  5. A report of many independent items (an erase's per-profile outcome, a
//     scan's warnings) keeps each item's outcome as a field of its record: the
//     call itself did not fail.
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
  bool has_value() const { return ok; }
  // The value; only after ok was tested.
  T& operator*() & { return value; }
  const T& operator*() const& { return value; }
  T&& operator*() && { return std::move(value); }
  T* operator->() { return &value; }
  const T* operator->() const { return &value; }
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
