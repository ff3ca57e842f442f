// The rule-based prompt judge: tokenise, stem, match the compiled lexicon,
// add up weights per category, and pick the strongest category that reaches
// the threshold.
#include "sensitivity/prompt_judge.h"

#include <libstemmer.h>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "base/text.h"
#include "sensitivity/catalog.h"
#include "sensitivity/matcher.h"
#include "sensitivity/prompt_lexicon.h"

namespace cw::sensitivity {

namespace {

constexpr int FLAG_AT = 3;          // a category's total that flags the prompt
constexpr int WRITER_BONUS = 1;     // a word about the writer near a phrase of weight 2 or more
constexpr std::size_t WRITER_REACH = 5;  // words between such a phrase and the word about the writer
constexpr std::size_t MAX_GAP = 3;  // words a "~" may stand for
constexpr std::size_t MAX_TOKENS = 400;  // longer texts are judged on their start

// English Snowball stemmer, one per thread (an instance is not re-entrant).
class Stemmer {
 public:
  Stemmer() : s_(sb_stemmer_new("english", "UTF_8"), sb_stemmer_delete) {}
  std::string stem(std::string_view word) {
    if (!s_ || word.empty()) return std::string(word);
    const sb_symbol* out = sb_stemmer_stem(s_.get(), reinterpret_cast<const sb_symbol*>(word.data()),
                                           static_cast<int>(word.size()));
    if (out == nullptr) return std::string(word);
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(sb_stemmer_length(s_.get())));
  }

 private:
  std::unique_ptr<sb_stemmer, decltype(&sb_stemmer_delete)> s_;
};

std::string stem(std::string_view word) {
  thread_local Stemmer stemmer;
  return stemmer.stem(word);
}

struct Token {
  std::string surface;
  std::string stem;
};

bool word_byte(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80 || c == '\''; }

// Spelt-out forms of contractions, with and without the apostrophe.
const std::unordered_map<std::string_view, std::array<std::string_view, 2>>& contractions() {
  static const std::unordered_map<std::string_view, std::array<std::string_view, 2>> map = {
      {"i'm", {"i", "am"}},       {"im", {"i", "am"}},          {"i've", {"i", "have"}},   {"ive", {"i", "have"}},
      {"i'd", {"i", "would"}},    {"i'll", {"i", "will"}},      {"can't", {"can", "not"}}, {"cant", {"can", "not"}},
      {"cannot", {"can", "not"}}, {"won't", {"will", "not"}},   {"wont", {"will", "not"}}, {"don't", {"do", "not"}},
      {"dont", {"do", "not"}},    {"doesn't", {"does", "not"}}, {"doesnt", {"does", "not"}},
      {"didn't", {"did", "not"}}, {"didnt", {"did", "not"}},    {"isn't", {"is", "not"}},  {"isnt", {"is", "not"}},
      {"wasn't", {"was", "not"}}, {"haven't", {"have", "not"}}, {"hasn't", {"has", "not"}},
      {"wouldn't", {"would", "not"}}, {"couldn't", {"could", "not"}}, {"shouldn't", {"should", "not"}},
      {"aren't", {"are", "not"}}, {"weren't", {"were", "not"}}, {"you're", {"you", "are"}},
      {"we're", {"we", "are"}},   {"they're", {"they", "are"}}, {"it's", {"it", "is"}},
  };
  return map;
}

std::vector<Token> tokenize(std::string_view text) {
  const std::string folded = lower_full(text);
  // Typographic apostrophes (U+2019, U+2018) as ASCII ones.
  std::string lowered;
  lowered.reserve(folded.size());
  for (std::size_t at = 0; at < folded.size(); ++at) {
    if (folded.compare(at, 3, "\u2019") == 0 || folded.compare(at, 3, "\u2018") == 0) {
      lowered += '\'';
      at += 2;
    } else {
      lowered += folded[at];
    }
  }
  std::vector<Token> tokens;
  auto push = [&](std::string_view w) {
    if (!w.empty() && tokens.size() < MAX_TOKENS) tokens.push_back({std::string(w), stem(w)});
  };
  std::size_t i = 0;
  while (i < lowered.size() && tokens.size() < MAX_TOKENS) {
    while (i < lowered.size() && !word_byte(static_cast<unsigned char>(lowered[i]))) ++i;
    std::size_t j = i;
    while (j < lowered.size() && word_byte(static_cast<unsigned char>(lowered[j]))) ++j;
    std::string_view word(lowered.data() + i, j - i);
    i = j;
    while (word.starts_with('\'')) word.remove_prefix(1);
    while (word.ends_with('\'')) word.remove_suffix(1);
    if (word.empty()) continue;
    if (auto it = contractions().find(word); it != contractions().end()) {
      push(it->second[0]);
      push(it->second[1]);
      continue;
    }
    if (word.ends_with("'s")) word.remove_suffix(2);
    else if (word.ends_with("n't")) {
      push(word.substr(0, word.size() - 3));
      push("not");
      continue;
    }
    push(word);
  }
  return tokens;
}

// --- the compiled lexicon ---

enum class Mode { Stem, Exact, Prefix };

struct Alternative {
  Mode mode;
  std::string text;  // stem, exact word or prefix
};

struct Slot {
  bool gap = false;
  std::vector<Alternative> words;
};

using Sequence = std::vector<Slot>;

struct Phrase {
  std::string text;
  std::vector<Sequence> all;  // every sequence must occur
};

struct Rule {
  int row;  // -1: every category
  int weight;
  std::vector<Phrase> any;
};

std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + sep.size());
  }
}

Sequence compile_sequence(std::string_view text) {
  Sequence seq;
  for (std::string_view slot_text : split(text, " ")) {
    if (slot_text.empty()) continue;
    Slot slot;
    if (slot_text == "~") {
      slot.gap = true;
    } else {
      for (std::string_view w : split(slot_text, "|")) {
        if (w.starts_with('=')) slot.words.push_back({Mode::Exact, std::string(w.substr(1))});
        else if (w.ends_with('*')) slot.words.push_back({Mode::Prefix, std::string(w.substr(0, w.size() - 1))});
        else slot.words.push_back({Mode::Stem, stem(w)});
      }
    }
    seq.push_back(std::move(slot));
  }
  return seq;
}

const std::vector<Rule>& compiled_lexicon() {
  static const std::vector<Rule> rules = [] {
    std::vector<Rule> out;
    for (const auto& r : PROMPT_LEXICON) {
      Rule rule;
      rule.weight = r.weight;
      rule.row = -1;
      if (!r.code.empty()) {
        const auto it = std::find(CATEGORY_CODES.begin(), CATEGORY_CODES.end(), r.code);
        if (it == CATEGORY_CODES.end()) continue;
        rule.row = static_cast<int>(it - CATEGORY_CODES.begin());
      }
      for (std::string_view phrase : split(r.phrase, ", ")) {
        Phrase p{std::string(phrase), {}};
        for (std::string_view part : split(phrase, " & ")) p.all.push_back(compile_sequence(part));
        rule.any.push_back(std::move(p));
      }
      out.push_back(std::move(rule));
    }
    return out;
  }();
  return rules;
}

bool word_matches(const Slot& slot, const Token& t) {
  for (const auto& w : slot.words) {
    switch (w.mode) {
      case Mode::Stem:
        if (t.stem == w.text) return true;
        break;
      case Mode::Exact:
        if (t.surface == w.text) return true;
        break;
      case Mode::Prefix:
        if (t.surface.starts_with(w.text)) return true;
        break;
    }
  }
  return false;
}

// Whether slots[s..] match tokens starting at t.
bool match_from(const Sequence& seq, std::size_t s, const std::vector<Token>& tokens, std::size_t t) {
  if (s == seq.size()) return true;
  if (seq[s].gap) {
    for (std::size_t skip = 0; skip <= MAX_GAP && t + skip <= tokens.size(); ++skip)
      if (match_from(seq, s + 1, tokens, t + skip)) return true;
    return false;
  }
  return t < tokens.size() && word_matches(seq[s], tokens[t]) && match_from(seq, s + 1, tokens, t + 1);
}

// The words of one text, for ruling a sequence out before matching it:
// every word slot of a sequence must match some token, so a slot whose
// stems and exact words are all absent rules the whole sequence out.
struct TokenWords {
  explicit TokenWords(const std::vector<Token>& tokens) {
    for (const auto& t : tokens) {
      stems.insert(t.stem);
      surfaces.insert(t.surface);
    }
  }
  bool may_occur(const Sequence& seq) const {
    for (const Slot& slot : seq) {
      if (slot.gap) continue;
      const bool possible = std::any_of(slot.words.begin(), slot.words.end(), [&](const Alternative& w) {
        switch (w.mode) {
          case Mode::Stem: return stems.contains(w.text);
          case Mode::Exact: return surfaces.contains(w.text);
          case Mode::Prefix: return true;
        }
        return true;
      });
      if (!possible) return false;
    }
    return true;
  }
  std::unordered_set<std::string_view> stems;
  std::unordered_set<std::string_view> surfaces;
};

// Adds to `starts` every token index where the sequence begins a match;
// false when it matches nowhere.
bool occurs(const Sequence& seq, const std::vector<Token>& tokens, const TokenWords& words,
            std::vector<std::size_t>& starts) {
  if (seq.empty() || !words.may_occur(seq)) return false;
  bool found = false;
  for (std::size_t t = 0; t < tokens.size(); ++t)
    if (match_from(seq, 0, tokens, t)) {
      starts.push_back(t);
      found = true;
    }
  return found;
}

// The first phrase of the rule that occurs. With `starts`, also the token
// indices where the parts of every occurring phrase begin.
const Phrase* matching_phrase(const Rule& rule, const std::vector<Token>& tokens, const TokenWords& words,
                              std::vector<std::size_t>* starts) {
  if (starts != nullptr) starts->clear();
  const Phrase* first = nullptr;
  std::vector<std::size_t> phrase_starts;
  for (const auto& phrase : rule.any) {
    phrase_starts.clear();
    if (std::all_of(phrase.all.begin(), phrase.all.end(),
                    [&](const Sequence& s) { return occurs(s, tokens, words, phrase_starts); })) {
      if (first == nullptr) first = &phrase;
      if (starts == nullptr) return first;
      starts->insert(starts->end(), phrase_starts.begin(), phrase_starts.end());
    }
  }
  return first;
}

bool is_writer(const Token& t) {
  static constexpr std::array<std::string_view, 10> WRITER = {"i",  "me",  "my", "mine", "myself",
                                                              "we", "our", "us", "ours", "ourselves"};
  return std::find(WRITER.begin(), WRITER.end(), t.surface) != WRITER.end();
}

// Whether a word about the writer stands within WRITER_REACH words of one of
// the places: "my doctor said", "I was diagnosed", not "I want to know what a
// doctor in the 1800s earned".
bool writer_near(const std::vector<Token>& tokens, const std::vector<std::size_t>& places) {
  for (const std::size_t at : places) {
    const std::size_t from = at > WRITER_REACH ? at - WRITER_REACH : 0;
    const std::size_t to = std::min(tokens.size(), at + WRITER_REACH + 1);
    for (std::size_t i = from; i < to; ++i)
      if (is_writer(tokens[i])) return true;
  }
  return false;
}

}  // namespace

std::optional<PromptVerdict> judge_prompt(std::string_view text) {
  const std::vector<Token> tokens = tokenize(text);
  if (tokens.empty()) return std::nullopt;
  std::array<int, CATEGORY_COUNT> total{};
  std::array<int, CATEGORY_COUNT> strongest{};
  std::array<std::vector<std::string>, CATEGORY_COUNT> evidence;
  int context = 0;
  std::array<bool, CATEGORY_COUNT> writer{};
  const TokenWords words(tokens);
  std::vector<std::size_t> starts;
  for (const Rule& rule : compiled_lexicon()) {
    // Where the phrases stand matters only for a rule that can earn the
    // writer's bonus its category does not have yet.
    const bool want_places = rule.row >= 0 && rule.weight >= 2 && !writer[static_cast<std::size_t>(rule.row)];
    const Phrase* hit = matching_phrase(rule, tokens, words, want_places ? &starts : nullptr);
    if (hit == nullptr) continue;
    if (rule.row < 0) {
      context += rule.weight;
      continue;
    }
    const auto row = static_cast<std::size_t>(rule.row);
    total[row] += rule.weight;
    strongest[row] = std::max(strongest[row], rule.weight);
    if (want_places) writer[row] = writer_near(tokens, starts);
    if (rule.weight > 0) evidence[row].push_back(hit->text);
  }
  std::optional<std::size_t> best;
  int best_total = 0;
  for (std::size_t row = 0; row < CATEGORY_COUNT; ++row) {
    if (strongest[row] <= 0) continue;
    const int sum = total[row] + (writer[row] ? WRITER_BONUS : 0) + context;
    if (sum < FLAG_AT) continue;
    const bool better = !best || sum > best_total ||
                        (sum == best_total && SENSITIVITY_CATEGORIES[row].score > SENSITIVITY_CATEGORIES[*best].score);
    if (better) {
      best = row;
      best_total = sum;
    }
  }
  if (!best) return std::nullopt;
  const auto& c = SENSITIVITY_CATEGORIES[*best];
  PromptVerdict v;
  v.row = *best;
  v.category = std::string(c.label);
  v.emoji = std::string(c.emoji);
  v.score = c.score;
  v.reason = std::string(c.reason);
  v.judge = std::string(RULE_BASED_JUDGE);
  v.evidence = std::move(evidence[*best]);
  return v;
}

}  // namespace cw::sensitivity
