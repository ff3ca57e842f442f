// The one pass over a text: an RE2 set of every row says which rows match
// at all; only those rows are then run for their spans and values, which
// pass the row's checks or are dropped.
#include "secrets/detectors.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace cw::secrets {
namespace {

struct Compiled {
  std::vector<std::unique_ptr<RE2>> rows;
  std::unique_ptr<RE2::Set> set;
  bool set_ok = false;
};

RE2::Options options() {
  RE2::Options o;
  o.set_log_errors(false);
  o.set_max_mem(64 << 20);
  return o;
}

const Compiled& compiled() {
  static const Compiled c = [] {
    Compiled out;
    const RE2::Options opts = options();
    out.set = std::make_unique<RE2::Set>(opts, RE2::UNANCHORED);
    bool ok = true;
    for (const SecretKind& kind : secret_kinds()) {
      out.rows.push_back(std::make_unique<RE2>(re2::StringPiece(kind.pattern.data(), kind.pattern.size()), opts));
      ok = ok && out.rows.back()->ok() && out.set->Add(re2::StringPiece(kind.pattern.data(), kind.pattern.size()), nullptr) >= 0;
    }
    out.set_ok = ok && out.set->Compile();
    return out;
  }();
  return c;
}

// Rows whose pattern matches somewhere in `text`, in table order. When the
// set cannot answer (its automaton ran out of memory), every row is a
// candidate and runs alone: slower, still linear.
std::vector<int> candidate_rows(const Compiled& c, re2::StringPiece text) {
  std::vector<int> rows;
  if (c.set_ok) {
    RE2::Set::ErrorInfo info{};
    if (c.set->Match(text, &rows, &info)) {
      std::sort(rows.begin(), rows.end());
      return rows;
    }
    if (info.kind == RE2::Set::kNoError) return {};
    rows.clear();
  }
  for (std::size_t i = 0; i < c.rows.size(); ++i)
    if (c.rows[i]->ok()) rows.push_back(static_cast<int>(i));
  return rows;
}

std::size_t code_points(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

bool passes(Check check, std::string_view value) {
  if (value.empty() || is_placeholder(value)) return false;
  switch (check) {
    case Check::Shape:
      return true;
    case Check::Password:
      return code_points(value) >= MIN_PASSWORD_CHARS;
    case Check::Generic:
      return value.size() >= MIN_GENERIC_CHARS && entropy_bits(value) >= MIN_GENERIC_ENTROPY;
  }
  return false;
}

struct Candidate {
  std::size_t row;
  std::size_t offset;
  std::size_t length;
};

void run_row(const RE2& re, std::size_t row, const SecretKind& kind, re2::StringPiece text,
             std::vector<Candidate>& out) {
  const int groups = std::min(re.NumberOfCapturingGroups(), 8);
  std::array<re2::StringPiece, 9> m{};
  std::size_t pos = 0;
  while (pos <= text.size() &&
         re.Match(text, pos, text.size(), RE2::UNANCHORED, m.data(), groups + 1)) {
    const std::size_t end = static_cast<std::size_t>(m[0].data() - text.data()) + m[0].size();
    for (int g = 1; g <= groups; ++g) {
      if (m[g].data() == nullptr || m[g].empty()) continue;
      std::string_view value(m[g].data(), m[g].size());
      // A block's value ends at its last character, not at the line breaks
      // (or JSON-escaped ones) before the closing line.
      for (bool more = true; more && !value.empty();) {
        more = false;
        if (value.back() == ' ' || value.back() == '\n' || value.back() == '\r' || value.back() == '\t') {
          value.remove_suffix(1);
          more = true;
        } else if (value.size() >= 2 && value[value.size() - 2] == '\\' &&
                   (value.back() == 'n' || value.back() == 'r')) {
          value.remove_suffix(2);
          more = true;
        }
      }
      if (passes(kind.check, value))
        out.push_back({row, static_cast<std::size_t>(value.data() - text.data()), value.size()});
      break;
    }
    pos = end > pos ? end : pos + 1;
  }
}

}  // namespace

std::vector<SecretMatch> find_secrets(std::string_view whole) {
  const std::string_view text = whole.substr(0, std::min(whole.size(), MAX_TEXT_BYTES));
  const Compiled& c = compiled();
  const re2::StringPiece piece(text.data(), text.size());
  const auto kinds = secret_kinds();

  std::vector<Candidate> found;
  for (const int row : candidate_rows(c, piece)) {
    const auto r = static_cast<std::size_t>(row);
    if (r < c.rows.size() && c.rows[r]->ok()) run_row(*c.rows[r], r, kinds[r], piece, found);
  }
  // Earlier rows win overlaps; the survivors are reported in text order.
  std::stable_sort(found.begin(), found.end(),
                   [](const Candidate& a, const Candidate& b) { return a.row < b.row; });
  std::vector<Candidate> kept;
  for (const Candidate& f : found) {
    const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const Candidate& k) {
      return f.offset < k.offset + k.length && k.offset < f.offset + f.length;
    });
    if (!overlaps) kept.push_back(f);
  }
  std::sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.offset < b.offset; });

  std::vector<SecretMatch> out;
  out.reserve(kept.size());
  for (const Candidate& k : kept)
    out.push_back({&kinds[k.row], k.offset, k.length, mask(text.substr(k.offset, k.length))});
  return out;
}

std::string mask(std::string_view value) {
  const std::size_t chars = code_points(value);
  const std::size_t shown = std::min<std::size_t>(4, chars / 4);
  std::size_t bytes = 0;
  for (std::size_t seen = 0; bytes < value.size() && seen < shown; ++seen) {
    ++bytes;
    while (bytes < value.size() && (static_cast<unsigned char>(value[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  std::string out(value.substr(0, bytes));
  out += "\u2026(";
  out += std::to_string(chars);
  out += ')';
  return out;
}

std::string redact(std::string_view text) {
  const auto matches = find_secrets(text);
  if (matches.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const SecretMatch& m : matches) {
    out.append(text.substr(at, m.offset - at));
    out += m.masked;
    at = m.offset + m.length;
  }
  out.append(text.substr(at));
  return out;
}

double entropy_bits(std::string_view value) {
  if (value.empty()) return 0.0;
  std::array<std::size_t, 256> counts{};
  for (const char ch : value) ++counts[static_cast<unsigned char>(ch)];
  double bits = 0.0;
  const double n = static_cast<double>(value.size());
  for (const std::size_t count : counts) {
    if (count == 0) continue;
    const double p = static_cast<double>(count) / n;
    bits -= p * std::log2(p);
  }
  return bits;
}

bool is_placeholder(std::string_view value) {
  if (value.empty()) return true;
  // A variable reference or template slot, not a value.
  if (value.front() == '$' || value.front() == '%' || value.front() == '<' || value.front() == '{' ||
      value.front() == '[')
    return true;
  const std::string v = lower(value);
  if (std::all_of(v.begin(), v.end(), [&](char ch) { return ch == v.front(); })) return true;
  static constexpr std::string_view WORDS[] = {
      "your",  "example", "placeholder", "changeme", "change_me", "redacted", "xxxx", "****", "....",
      "dummy", "sample",  "insert",      "replace",  "<",         ">",        "${",   "{{",   "_here",
      "-here",
  };
  for (const std::string_view w : WORDS)
    if (v.find(w) != std::string::npos) return true;
  static constexpr std::string_view VALUES[] = {
      "password", "passw0rd", "mypassword", "secret", "mysecret", "token", "test", "testing",
      "pass",     "admin",    "root",       "none",   "null",     "true",  "false", "empty",
  };
  for (const std::string_view w : VALUES)
    if (v == w) return true;
  return false;
}

}  // namespace cw::secrets
