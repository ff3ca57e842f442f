// Secrets left in plain text: the table of secret kinds (provider keys and
// tokens of a fixed shape, private key blocks, passwords in URLs and on
// command lines, generic KEY/TOKEN/SECRET/PASSWORD assignments) and the one
// pass that finds them in a text. Each row is data (detectors_data.cpp): a
// pattern whose first capture group is the secret's value, and the checks
// that keep false flags down (length, alphabet, entropy, placeholders).
//
// Patterns are RE2's: matching takes time linear in the text whatever it
// holds, and every pattern is compiled once per process. Texts longer than
// MAX_TEXT_BYTES are searched in their first MAX_TEXT_BYTES only.
//
// Never returns or logs a whole secret value: a match carries its span in
// the caller's text and the masked form (`mask`), nothing else. Reads no
// files.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cw::secrets {

inline constexpr std::size_t MAX_TEXT_BYTES = 1 << 20;

// How a row's value is checked after the pattern matched.
enum class Check {
  // A fixed-shape token: the pattern is the whole check (placeholders aside).
  Shape,
  // A password: at least MIN_PASSWORD_CHARS, not a placeholder or a
  // variable reference.
  Password,
  // A generic key/token/secret assignment: also at least
  // MIN_GENERIC_ENTROPY bits per character and MIN_GENERIC_CHARS long.
  Generic,
};

inline constexpr std::size_t MIN_PASSWORD_CHARS = 6;
inline constexpr std::size_t MIN_GENERIC_CHARS = 16;
inline constexpr double MIN_GENERIC_ENTROPY = 3.0;

struct SecretKind {
  // Stable key in records ("github_token").
  std::string_view key;
  // What the user reads ("GitHub token").
  std::string_view name;
  // Where to rotate or change it, said in the report ("GitHub settings").
  std::string_view advice;
  // RE2 syntax; group 1 is the value.
  std::string_view pattern;
  Check check;
};

// The table, most specific rows first: where two rows match overlapping
// text, the earlier row's match is kept.
std::span<const SecretKind> secret_kinds();

struct SecretMatch {
  const SecretKind* kind = nullptr;
  // The value's place in the searched text.
  std::size_t offset = 0;
  std::size_t length = 0;
  // mask(value).
  std::string masked;
};

// Every secret in `text`, in text order, overlaps resolved by table order.
std::vector<SecretMatch> find_secrets(std::string_view text);

// The value's first characters and its length in characters: "ghp_…(40)".
// At most 4 characters and never more than a quarter of the value, so a
// short password shows one character at most.
std::string mask(std::string_view value);

// `text` with every secret's value replaced by its masked form.
std::string redact(std::string_view text);

// Shannon entropy of `value` in bits per byte.
double entropy_bits(std::string_view value);

// True for values people write in examples and templates ("your-api-key",
// "xxxx", "<token>", "changeme", "${TOKEN}").
bool is_placeholder(std::string_view value);

}  // namespace cw::secrets
