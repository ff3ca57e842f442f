// Matching text against the sensitivity catalog: one Aho–Corasick automaton
// over every pattern of every row, then the whole-word and score rules, plus
// the plain reference loop it must always agree with. Pure: no I/O, no state
// that changes after the automaton is built once.
#include "sensitivity/matcher.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "sensitivity/catalog.h"

namespace cw::sensitivity {
namespace {

static_assert(CATEGORY_COUNT <= 32, "matched rows are kept in a 32-bit mask");

bool is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_host_byte(unsigned char c) { return is_word_byte(c) || c == '-'; }

// How an occurrence of a pattern must sit in the text to count.
enum class Fit : std::uint8_t {
  Anywhere,   // any occurrence
  WholeWord,  // word boundaries on both sides
  Host,       // whole host labels: "stake.com" in "www.stake.com", never in "mistake.com"
  HostPath,   // whole labels on the left, the path a prefix: "linkedin.com/jobs"
};

Fit fit_of(std::string_view p) {
  if (p.find_first_of("./ -") == std::string_view::npos) return Fit::WholeWord;
  const auto slash = p.find('/');
  const std::string_view host = p.substr(0, slash);
  const bool host_like = !host.empty() && host.find('.') != std::string_view::npos &&
                         host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-") == std::string_view::npos;
  if (!host_like) return Fit::Anywhere;
  return slash == std::string_view::npos ? Fit::Host : Fit::HostPath;
}

// In a sentence, where a phrase pattern that begins (`word_start`) or ends
// (`word_end`) with a word byte may sit: not inside a longer word, except for
// a plural "s" or "es" on its last word.
bool at_sentence_word_edges(std::string_view text, std::size_t begin, std::size_t end, bool word_start,
                            bool word_end) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  if (word_start && begin != 0 && is_word_byte(s[begin - 1])) return false;
  if (!word_end) return true;
  auto ends_word_at = [&](std::size_t at) { return at == text.size() || !is_word_byte(s[at]); };
  if (ends_word_at(end)) return true;
  if (s[end] == 's') return ends_word_at(end + 1);
  return s[end] == 'e' && end + 1 < text.size() && s[end + 1] == 's' && ends_word_at(end + 2);
}

bool starts_with_word_byte(std::string_view p) { return !p.empty() && is_word_byte(static_cast<unsigned char>(p.front())); }
bool ends_with_word_byte(std::string_view p) { return !p.empty() && is_word_byte(static_cast<unsigned char>(p.back())); }

// True when text[begin, end) sits as `fit` requires.
bool fits(Fit fit, std::string_view text, std::size_t begin, std::size_t end) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  switch (fit) {
    case Fit::Anywhere:
      return true;
    case Fit::WholeWord:
      return (begin == 0 || !is_word_byte(s[begin - 1])) && (end == text.size() || !is_word_byte(s[end]));
    case Fit::HostPath:
      return begin == 0 || !is_host_byte(s[begin - 1]);
    case Fit::Host:
      if (begin != 0 && is_host_byte(s[begin - 1])) return false;
      if (end == text.size()) return true;
      if (is_host_byte(s[end])) return false;
      // "stake.com.au" is another host; "stake.com." ending a sentence is not.
      return s[end] != '.' || end + 1 == text.size() || !is_host_byte(s[end + 1]);
  }
  return false;
}

bool pattern_occurs(std::string_view haystack, std::string_view pattern, TextKind kind) {
  if (pattern.empty()) return false;
  const Fit fit = fit_of(pattern);
  const bool sentence_edges = kind == TextKind::Sentence && fit == Fit::Anywhere;
  for (auto pos = haystack.find(pattern); pos != std::string_view::npos; pos = haystack.find(pattern, pos + 1)) {
    const std::size_t end = pos + pattern.size();
    if (!fits(fit, haystack, pos, end)) continue;
    if (sentence_edges &&
        !at_sentence_word_edges(haystack, pos, end, starts_with_word_byte(pattern), ends_with_word_byte(pattern)))
      continue;
    return true;
  }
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

// A deterministic automaton over byte classes (bytes that occur in no
// pattern share class 0). Each transition holds the target state's row
// offset in the table, and states that report hits are numbered after all
// others, so the scan loop needs one load and one comparison per byte.
class Automaton {
 public:
  Automaton() {
    build_classes();

    // The trie, states numbered breadth-first per insertion; 0 is the root.
    struct Node {
      std::vector<std::uint32_t> next;  // per class; 0 = none (the root is never a child)
      std::vector<Hit> hits;
    };
    std::vector<Node> trie(1, Node{std::vector<std::uint32_t>(classes_, 0), {}});
    for (std::size_t r = 0; r < CATEGORY_COUNT; ++r) {
      for (std::string_view p : SENSITIVITY_CATEGORIES[r].patterns) {
        if (p.empty()) continue;
        std::size_t s = 0;
        for (unsigned char c : p) {
          auto k = class_of_[c];
          if (trie[s].next[k] == 0) {
            trie[s].next[k] = static_cast<std::uint32_t>(trie.size());
            trie.push_back(Node{std::vector<std::uint32_t>(classes_, 0), {}});
          }
          s = trie[s].next[k];
        }
        trie[s].hits.push_back(Hit{static_cast<std::uint32_t>(p.size()), static_cast<std::uint8_t>(r), fit_of(p),
                                   starts_with_word_byte(p), ends_with_word_byte(p)});
      }
    }

    // Breadth-first: failure links and the full transition function, with
    // each state's hits extended by those of its failure state.
    const std::size_t n = trie.size();
    std::vector<std::uint32_t> fail(n, 0), go(n * classes_, 0), queue;
    std::vector<std::vector<Hit>> hits(n);
    queue.reserve(n);
    for (std::size_t k = 0; k < classes_; ++k)
      if (auto child = trie[0].next[k]) {
        go[k] = child;
        queue.push_back(child);
      }
    for (std::size_t qi = 0; qi < queue.size(); ++qi) {
      const auto s = queue[qi];
      hits[s] = trie[s].hits;
      hits[s].insert(hits[s].end(), hits[fail[s]].begin(), hits[fail[s]].end());
      for (std::size_t k = 0; k < classes_; ++k) {
        if (auto child = trie[s].next[k]) {
          fail[child] = go[fail[s] * classes_ + k];
          go[s * classes_ + k] = child;
          queue.push_back(child);
        } else {
          go[s * classes_ + k] = go[fail[s] * classes_ + k];
        }
      }
    }

    // Renumber: states without hits first (the root stays 0), then the rest.
    std::vector<std::uint32_t> id(n);
    std::uint32_t next_id = 0;
    for (std::size_t s = 0; s < n; ++s)
      if (hits[s].empty()) id[s] = next_id++;
    const std::uint32_t first_hit_state = next_id;
    std::vector<std::size_t> old_of(n);
    for (std::size_t s = 0; s < n; ++s) {
      if (!hits[s].empty()) id[s] = next_id++;
      old_of[id[s]] = s;
    }
    // Offsets are 32-bit: a catalog too large for them leaves the automaton
    // unbuilt, and match_row falls back on the reference loop (same answers,
    // slower) rather than throwing out of a static initialiser.
    if (n * classes_ > std::numeric_limits<std::uint32_t>::max()) return;
    built_ = true;
    table_.resize(n * classes_);
    for (std::size_t s = 0; s < n; ++s)
      for (std::size_t k = 0; k < classes_; ++k)
        table_[id[s] * classes_ + k] = static_cast<std::uint32_t>(id[go[s * classes_ + k]] * classes_);
    first_hit_offset_ = static_cast<std::uint32_t>(first_hit_state * classes_);
    for (std::size_t t = first_hit_state; t < n; ++t) {
      hit_begin_.push_back(static_cast<std::uint32_t>(hits_.size()));
      const auto& h = hits[old_of[t]];
      hits_.insert(hits_.end(), h.begin(), h.end());
    }
    hit_begin_.push_back(static_cast<std::uint32_t>(hits_.size()));
  }

  // False when the catalog did not fit the 32-bit offsets.
  bool built() const { return built_; }

  std::uint32_t matched_rows(std::string_view text, TextKind kind) const {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::uint32_t* table = table_.data();
    std::uint32_t rows = 0;
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      offset = table[offset + class_of_[s[i]]];
      if (offset < first_hit_offset_) continue;
      const std::size_t h_index = (offset - first_hit_offset_) / classes_;
      for (auto h = hit_begin_[h_index]; h < hit_begin_[h_index + 1]; ++h) {
        const Hit& hit = hits_[h];
        const std::uint32_t bit = 1u << hit.row;
        if (rows & bit) continue;
        const std::size_t end = i + 1;
        const std::size_t begin = end - hit.length;
        if (hit.fit == Fit::Anywhere
                ? kind == TextKind::Address || at_sentence_word_edges(text, begin, end, hit.word_start, hit.word_end)
                : fits(hit.fit, text, begin, end))
          rows |= bit;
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
    Fit fit;
    bool word_start;  // the pattern begins with a word byte
    bool word_end;    // the pattern ends with a word byte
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
  std::vector<std::uint32_t> table_;      // [state offset + class] -> next state offset
  std::uint32_t first_hit_offset_ = 0;    // offsets from here on belong to states with hits
  std::vector<std::uint32_t> hit_begin_;  // per hit state, into hits_
  std::vector<Hit> hits_;
  bool built_ = false;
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

std::optional<std::size_t> match_row(std::string_view haystack, TextKind kind) {
  const Automaton& a = automaton();
  if (!a.built()) return match_row_reference(haystack, kind);
  return best_row(a.matched_rows(haystack, kind));
}

std::optional<std::size_t> match_row_reference(std::string_view haystack, TextKind kind) {
  std::uint32_t rows = 0;
  for (std::size_t r = 0; r < CATEGORY_COUNT; ++r)
    for (std::string_view p : SENSITIVITY_CATEGORIES[r].patterns)
      if (pattern_occurs(haystack, p, kind)) {
        rows |= 1u << r;
        break;
      }
  return best_row(rows);
}

std::optional<CategoryMatch> match_haystack(std::string_view haystack, TextKind kind) {
  auto row = match_row(haystack, kind);
  if (!row) return std::nullopt;
  const auto& c = SENSITIVITY_CATEGORIES[*row];
  return CategoryMatch{std::string(c.label), std::string(c.emoji), c.score, std::string(c.reason)};
}

}  // namespace cw::sensitivity
