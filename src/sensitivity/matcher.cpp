// Matching text against the sensitivity catalog: one Aho–Corasick automaton
// over every pattern of every row, then the whole-word and score rules, plus
// the plain reference loop it must always agree with. Pure: no I/O, no state
// that changes after the automaton is built once.
#include "sensitivity/matcher.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/errorcode.h>
#include <unicode/stringpiece.h>

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "sensitivity/catalog.h"

namespace cw::sensitivity {
namespace {

static_assert(CATEGORY_COUNT <= 32, "matched rows are kept in a 32-bit mask");

bool is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_whole_word_pattern(std::string_view p) {
  return p.find_first_of("./ -") == std::string_view::npos;
}

// True when text[begin, end) has a word boundary on both sides.
bool has_boundaries(std::string_view text, std::size_t begin, std::size_t end) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  return (begin == 0 || !is_word_byte(s[begin - 1])) && (end == text.size() || !is_word_byte(s[end]));
}

bool pattern_occurs(std::string_view haystack, std::string_view pattern) {
  if (pattern.empty()) return false;
  if (!is_whole_word_pattern(pattern)) return haystack.find(pattern) != std::string_view::npos;
  for (auto pos = haystack.find(pattern); pos != std::string_view::npos; pos = haystack.find(pattern, pos + 1))
    if (has_boundaries(haystack, pos, pos + pattern.size())) return true;
  return false;
}

// The best row among those set in `rows`: highest score, earliest on ties.
std::optional<std::size_t> best_row(std::uint32_t rows) {
  std::optional<std::size_t> best;
  for (std::size_t r = 0; r < CATEGORY_COUNT; ++r) {
    if (!(rows & (1u << r))) continue;
    if (!best || SENSITIVITY_CATEGORIES[r].score > SENSITIVITY_CATEGORIES[*best].score) best = r;
  }
  return best;
}

// A deterministic automaton over byte classes: bytes that occur in no
// pattern share class 0. States are numbered breadth-first from the root (0).
class Automaton {
 public:
  Automaton() {
    build_classes();
    struct Node {
      std::vector<std::uint16_t> next;  // per class; 0 = none (root is never a child)
      std::vector<Hit> hits;
    };
    std::vector<Node> trie(1, Node{std::vector<std::uint16_t>(classes_, 0), {}});
    for (std::size_t r = 0; r < CATEGORY_COUNT; ++r) {
      for (std::string_view p : SENSITIVITY_CATEGORIES[r].patterns) {
        if (p.empty()) continue;
        std::size_t s = 0;
        for (unsigned char c : p) {
          auto k = class_of_[c];
          if (trie[s].next[k] == 0) {
            if (trie.size() > 0xFFFF) throw std::length_error("sensitivity patterns exceed the automaton's state range");
            trie[s].next[k] = static_cast<std::uint16_t>(trie.size());
            trie.push_back(Node{std::vector<std::uint16_t>(classes_, 0), {}});
          }
          s = trie[s].next[k];
        }
        trie[s].hits.push_back(Hit{static_cast<std::uint32_t>(p.size()), static_cast<std::uint8_t>(r),
                                   is_whole_word_pattern(p)});
      }
    }

    // Breadth-first: failure links, then the full transition table, with
    // each state's hits extended by those of its failure state.
    const std::size_t n = trie.size();
    std::vector<std::uint16_t> fail(n, 0);
    next_.assign(n * classes_, 0);
    std::vector<std::vector<Hit>> hits(n);
    std::vector<std::uint16_t> queue;
    queue.reserve(n);
    hits[0] = trie[0].hits;
    for (std::size_t k = 0; k < classes_; ++k) {
      auto child = trie[0].next[k];
      next_[k] = child;
      if (child) {
        fail[child] = 0;
        queue.push_back(child);
      }
    }
    for (std::size_t qi = 0; qi < queue.size(); ++qi) {
      auto s = queue[qi];
      hits[s] = trie[s].hits;
      const auto& inherited = hits[fail[s]];
      hits[s].insert(hits[s].end(), inherited.begin(), inherited.end());
      for (std::size_t k = 0; k < classes_; ++k) {
        auto child = trie[s].next[k];
        if (child) {
          fail[child] = next_[fail[s] * classes_ + k];
          next_[s * classes_ + k] = child;
          queue.push_back(child);
        } else {
          next_[s * classes_ + k] = next_[fail[s] * classes_ + k];
        }
      }
    }
    hit_begin_.assign(n + 1, 0);
    for (std::size_t s = 0; s < n; ++s) {
      hit_begin_[s] = static_cast<std::uint32_t>(hits_.size());
      hits_.insert(hits_.end(), hits[s].begin(), hits[s].end());
    }
    hit_begin_[n] = static_cast<std::uint32_t>(hits_.size());
  }

  std::uint32_t matched_rows(std::string_view text) const {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::uint32_t rows = 0;
    std::size_t state = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      state = next_[state * classes_ + class_of_[s[i]]];
      const auto b = hit_begin_[state], e = hit_begin_[state + 1];
      if (b == e) continue;
      for (auto h = b; h < e; ++h) {
        const Hit& hit = hits_[h];
        const std::uint32_t bit = 1u << hit.row;
        if (rows & bit) continue;
        const std::size_t end = i + 1;
        if (!hit.whole_word || has_boundaries(text, end - hit.length, end)) rows |= bit;
      }
      // The first row has the top score, so nothing can beat it.
      if (rows & 1u) break;
    }
    return rows;
  }

 private:
  struct Hit {
    std::uint32_t length;
    std::uint8_t row;
    bool whole_word;
  };

  void build_classes() {
    class_of_.fill(0);
    std::uint8_t count = 1;
    for (const auto& row : SENSITIVITY_CATEGORIES)
      for (std::string_view p : row.patterns)
        for (unsigned char c : p)
          if (class_of_[c] == 0) class_of_[c] = count++;
    classes_ = count;
  }

  std::array<std::uint8_t, 256> class_of_{};
  std::size_t classes_ = 1;
  std::vector<std::uint16_t> next_;
  std::vector<std::uint32_t> hit_begin_;
  std::vector<Hit> hits_;
};

const Automaton& automaton() {
  static const Automaton a;
  return a;
}

}  // namespace

Json to_json(const CategoryMatch& m) {
  Json j = Json::object();
  j["label"] = m.label;
  j["emoji"] = m.emoji;
  j["score"] = m.score;
  j["reason"] = m.reason;
  return j;
}

std::optional<std::size_t> match_row(std::string_view haystack) {
  return best_row(automaton().matched_rows(haystack));
}

std::optional<std::size_t> match_row_reference(std::string_view haystack) {
  std::uint32_t rows = 0;
  for (std::size_t r = 0; r < CATEGORY_COUNT; ++r)
    for (std::string_view p : SENSITIVITY_CATEGORIES[r].patterns)
      if (pattern_occurs(haystack, p)) {
        rows |= 1u << r;
        break;
      }
  return best_row(rows);
}

std::optional<CategoryMatch> match_haystack(std::string_view haystack) {
  auto row = match_row(haystack);
  if (!row) return std::nullopt;
  const auto& c = SENSITIVITY_CATEGORIES[*row];
  return CategoryMatch{std::string(c.label), std::string(c.emoji), c.score, std::string(c.reason)};
}

std::string lowercase_for_matching(std::string_view text) {
  std::string out(text);
  bool ascii = true;
  for (char& ch : out) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= 'A' && c <= 'Z') ch = static_cast<char>(c + ('a' - 'A'));
  }
  // Texts too long for ICU's 32-bit lengths keep the ASCII-only mapping.
  if (ascii || text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    if (!ascii)
      for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
    return out;
  }

  // Root locale: no Turkish or Lithuanian special cases, whatever the
  // process locale says.
  out.clear();
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  icu::ErrorCode status;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink,
                            nullptr, status);
  if (status.isFailure()) return std::string(text);
  return out;
}

}  // namespace cw::sensitivity
