// The rule-based prompt judge: tokenise, stem, match the compiled lexicon and
// the topic words, add up weights per category, and pick the strongest
// category that reaches the threshold.
#include "sensitivity/prompt_judge.h"

#include <libstemmer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/text.h"
#include "sensitivity/catalog.h"
#include "sensitivity/matcher.h"
#include "sensitivity/prompt_lexicon.h"
#include "sensitivity/prompt_model.h"

namespace cw::sensitivity {

namespace {

constexpr int FLAG_AT = 3;          // a category's total that flags the prompt
constexpr int WRITER_BONUS = 1;     // a word about the writer near a phrase of weight 2 or more
constexpr int VETO_AT = 2;          // rules against a category this strongly keep the learned layer from flagging it
constexpr std::size_t WRITER_REACH = 5;  // words between such a phrase and the word about the writer
constexpr std::size_t OWN_REACH = 4;     // words before a decisive phrase where "I", "my" make it the writer's own
constexpr std::size_t MAX_GAP = 3;  // words a "~" may stand for
constexpr std::size_t MAX_TOKENS = 400;  // longer texts are judged on their start
constexpr int MAX_CONCERN = 2;      // what concern frames add together, at most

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

// The stems, exact words and prefixes (as "*prefix") the lexicon names,
// numbered when it is compiled, so that matching compares numbers: a
// token's word that the lexicon never names gets NO_WORD.
using WordId = std::uint32_t;
constexpr WordId NO_WORD = UINT32_MAX;

std::unordered_map<std::string, WordId>& lexicon_words() {
  static std::unordered_map<std::string, WordId> words;
  return words;
}

// Numbers a word while the lexicon is compiled (once, before any lookup).
WordId intern(const std::string& word) {
  auto& words = lexicon_words();
  return words.try_emplace(word, static_cast<WordId>(words.size())).first->second;
}

WordId word_id(const std::string& word) {
  const auto& words = lexicon_words();
  const auto it = words.find(word);
  return it == words.end() ? NO_WORD : it->second;
}

// The lexicon's prefixes ("antidepress*") by their numbers.
const std::vector<std::pair<WordId, std::string>>& lexicon_prefixes() {
  static const std::vector<std::pair<WordId, std::string>> prefixes = [] {
    std::vector<std::pair<WordId, std::string>> out;
    for (const auto& [word, id] : lexicon_words())
      if (word.starts_with('*')) out.emplace_back(id, word.substr(1));
    return out;
  }();
  return prefixes;
}

// What matching needs of one word of a text, worked out once per word and
// thread (stemming is the costly part).
struct WordInfo {
  WordId surface_id = NO_WORD;
  WordId stem_id = NO_WORD;
  std::vector<WordId> prefixes;  // the lexicon's prefixes the word begins with
  std::string stem;
  std::vector<std::uint32_t> model_features;  // the learned layer's w: and h: features of the word
};

std::vector<std::uint32_t> model_features_of(const std::string& stem);

// Past this many words the cache starts again (between two judgements).
constexpr std::size_t MAX_CACHED_WORDS = std::size_t{1} << 14;

std::unordered_map<std::string, WordInfo>& word_cache() {
  thread_local std::unordered_map<std::string, WordInfo> cache;
  return cache;
}

const WordInfo& word_info(std::string_view word) {
  auto& cache = word_cache();
  std::string key(word);
  if (const auto it = cache.find(key); it != cache.end()) return it->second;
  WordInfo info;
  info.surface_id = word_id(key);
  info.stem = stem(word);
  info.stem_id = word_id(info.stem);
  info.model_features = model_features_of(info.stem);
  for (const auto& [id, prefix] : lexicon_prefixes())
    if (word.starts_with(prefix)) info.prefixes.push_back(id);
  return cache.emplace(std::move(key), std::move(info)).first->second;
}

struct Token {
  std::string surface;
  const WordInfo* info;  // in word_cache(), which is not cleared while a text is judged
};

bool word_byte(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80 || c == '\''; }

// Spelt-out forms of contractions, with and without the apostrophe (the
// rules file's [contractions]).
const std::unordered_map<std::string_view, std::array<std::string_view, 2>>& contractions() {
  return judge_words().contractions;
}

std::vector<Token> tokenize(std::string_view text) {
  const std::string folded = lower_full(text);
  // Typographic apostrophes (U+2019, U+2018) as ASCII ones.
  std::string lowered;
  lowered.reserve(folded.size());
  for (std::size_t at = 0; at < folded.size(); ++at) {
    if (folded[at] == '\xE2' && (folded.compare(at, 3, "\u2019") == 0 || folded.compare(at, 3, "\u2018") == 0)) {
      lowered += '\'';
      at += 2;
    } else {
      lowered += folded[at];
    }
  }
  std::vector<Token> tokens;
  auto push = [&](std::string_view w) {
    if (w.empty() || tokens.size() >= MAX_TOKENS) return;
    tokens.push_back({std::string(w), &word_info(w)});
  };
  const std::size_t n = lowered.size();
  // The word that starts at or after `at`, without its quotes; `at` moves past it.
  auto next_word = [&](std::size_t& at) {
    while (at < n && !word_byte(static_cast<unsigned char>(lowered[at]))) ++at;
    const std::size_t from = at;
    while (at < n && word_byte(static_cast<unsigned char>(lowered[at]))) ++at;
    std::string_view word(lowered.data() + from, at - from);
    while (word.starts_with('\'')) word.remove_prefix(1);
    while (word.ends_with('\'')) word.remove_suffix(1);
    return word;
  };
  std::string joined;
  std::size_t i = 0;
  while (i < n && tokens.size() < MAX_TOKENS) {
    std::string_view word = next_word(i);
    if (word.empty()) continue;
    // A compound that says a thing is absent ("non-alcoholic", "non
    // alcoholic", "alcohol-free") is one word, so that the thing's own word
    // does not count.
    if (word == "non" && i + 1 < n && (lowered[i] == ' ' || lowered[i] == '-') &&
        lowered[i + 1] >= 'a' && lowered[i + 1] <= 'z') {
      std::size_t at = i + 1;
      joined = "non";
      joined += next_word(at);
      word = joined;
      i = at;
    }
    if (i + 5 <= n && lowered.compare(i, 5, "-free") == 0 &&
        (i + 5 == n || !word_byte(static_cast<unsigned char>(lowered[i + 5])))) {
      if (word.data() != joined.data()) joined = word;
      joined += "free";
      word = joined;
      i += 5;
    }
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
  WordId id = NO_WORD;  // the stem's, exact word's or prefix's number
};

struct Slot {
  bool gap = false;
  std::vector<Alternative> words;
};

using Sequence = std::vector<Slot>;

struct Phrase {
  std::string text;
  std::vector<Sequence> all;           // every sequence must occur
  std::vector<std::uint32_t> numbers;  // each sequence's number in the lexicon
};

constexpr int EVERY_ROW = -1;  // a rule's row for a context that weakens every category
constexpr int WORK_ROW = -2;   // a rule's row for a work frame (WORK_FRAME)

struct Rule {
  int row;  // a category's row, EVERY_ROW or WORK_ROW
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
        Alternative a;
        if (w.starts_with('=')) a = {Mode::Exact, std::string(w.substr(1))};
        else if (w.ends_with('*')) a = {Mode::Prefix, std::string(w.substr(0, w.size() - 1))};
        else a = {Mode::Stem, stem(w)};
        // Prefixes are numbered as "*prefix", which no token can be.
        a.id = intern(a.mode == Mode::Prefix ? "*" + a.text : a.text);
        slot.words.push_back(std::move(a));
      }
    }
    seq.push_back(std::move(slot));
  }
  return seq;
}

// The topic words, by the numbers of their first word's forms.
struct TopicWord {
  int row;
  int weight;
  std::string_view text;                    // as the table writes it
  std::vector<std::vector<WordId>> rest;    // the forms of each word after the first
};

struct TopicIndex {
  std::vector<TopicWord> words;
  std::unordered_map<WordId, std::vector<std::uint32_t>> by_first;
};

// Whether the hand-written lexicon names the word (its stem, the exact word
// or a prefix of it). Holds only while the topic words are compiled, after
// the lexicon and before any of their own words are numbered.
bool named_by_lexicon(std::string_view word, std::size_t lexicon_size) {
  const WordId as_stem = word_id(stem(word));
  const WordId as_word = word_id(std::string(word));
  if ((as_stem != NO_WORD && as_stem < lexicon_size) || (as_word != NO_WORD && as_word < lexicon_size)) return true;
  for (const auto& [id, prefix] : lexicon_prefixes())
    if (word.starts_with(prefix)) return true;
  return false;
}

// Compiled once the lexicon's own phrases are: a topic word whose head (its
// last word) the lexicon already names is left to the lexicon, which knows
// that word's harmless uses ("tennis court", "car loan", "boyfriend").
const TopicIndex& compiled_topics() {
  static const TopicIndex index = [] {
    TopicIndex out;
    const std::size_t lexicon_size = lexicon_words().size();
    for (const auto& r : PROMPT_TOPIC_WORDS) {
      const std::string_view head = r.phrase.substr(r.phrase.rfind(' ') + 1);
      if (named_by_lexicon(head.substr(0, head.find('|')), lexicon_size)) continue;
      const auto it = std::find(CATEGORY_CODES.begin(), CATEGORY_CODES.end(), r.code);
      if (it == CATEGORY_CODES.end()) continue;
      TopicWord word{static_cast<int>(it - CATEGORY_CODES.begin()), r.weight, r.phrase, {}};
      std::vector<WordId> first;
      for (std::string_view slot : split(r.phrase, " ")) {
        if (slot.empty()) continue;
        std::vector<WordId> forms;
        for (std::string_view form : split(slot, "|")) forms.push_back(intern(std::string(form)));
        if (first.empty()) first = std::move(forms);
        else word.rest.push_back(std::move(forms));
      }
      if (first.empty()) continue;
      const auto n = static_cast<std::uint32_t>(out.words.size());
      for (const WordId id : first) out.by_first[id].push_back(n);
      out.words.push_back(std::move(word));
    }
    return out;
  }();
  return index;
}

const std::vector<Rule>& compiled_lexicon() {
  static const std::vector<Rule> rules = [] {
    std::vector<Rule> out;
    std::uint32_t sequences = 0;
    for (const auto& r : PROMPT_LEXICON) {
      Rule rule;
      rule.weight = r.weight;
      rule.row = r.code.empty() ? EVERY_ROW : WORK_ROW;
      if (!r.code.empty() && r.code != WORK_FRAME) {
        const auto it = std::find(CATEGORY_CODES.begin(), CATEGORY_CODES.end(), r.code);
        if (it == CATEGORY_CODES.end()) continue;
        rule.row = static_cast<int>(it - CATEGORY_CODES.begin());
      }
      for (std::string_view phrase : split(r.phrase, ", ")) {
        Phrase p{std::string(phrase), {}, {}};
        for (std::string_view part : split(phrase, " & ")) {
          p.all.push_back(compile_sequence(part));
          p.numbers.push_back(sequences++);
        }
        rule.any.push_back(std::move(p));
      }
      out.push_back(std::move(rule));
    }
    compiled_topics();  // numbers its words before anything is sized by the count of words
    return out;
  }();
  return rules;
}

// Every sequence by the alternatives of its first word slot (its anchor):
// a sequence can only occur in a text where one of them matches a token.
struct Anchors {
  std::vector<std::vector<std::uint32_t>> by_stem;  // by WordId
  std::vector<std::vector<std::uint32_t>> by_word;  // by WordId, exact words
  std::vector<std::pair<const Alternative*, std::uint32_t>> by_prefix;
  std::vector<std::uint32_t> unanchored;  // sequences of gaps only
  std::uint32_t sequences = 0;
};

const Anchors& anchors() {
  static const Anchors index = [] {
    Anchors a;
    a.by_stem.resize(lexicon_words().size());
    a.by_word.resize(lexicon_words().size());
    for (const Rule& rule : compiled_lexicon())
      for (const Phrase& phrase : rule.any)
        for (std::size_t i = 0; i < phrase.all.size(); ++i) {
          const std::uint32_t number = phrase.numbers[i];
          a.sequences = std::max(a.sequences, number + 1);
          const auto slot = std::find_if(phrase.all[i].begin(), phrase.all[i].end(), [](const Slot& s) { return !s.gap; });
          if (slot == phrase.all[i].end()) {
            a.unanchored.push_back(number);
            continue;
          }
          for (const Alternative& w : slot->words) {
            switch (w.mode) {
              case Mode::Stem: a.by_stem[w.id].push_back(number); break;
              case Mode::Exact: a.by_word[w.id].push_back(number); break;
              case Mode::Prefix: a.by_prefix.emplace_back(&w, number); break;
            }
          }
        }
    return a;
  }();
  return index;
}

bool word_matches(const Slot& slot, const Token& t) {
  for (const auto& w : slot.words) {
    switch (w.mode) {
      case Mode::Stem:
        if (t.info->stem_id == w.id) return true;
        break;
      case Mode::Exact:
        if (t.info->surface_id == w.id) return true;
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
// stems, exact words and prefixes are all absent rules the whole sequence
// out.
struct TokenWords {
  explicit TokenWords(const std::vector<Token>& tokens)
      : stems(lexicon_words().size()), surfaces(lexicon_words().size()), prefixes(lexicon_words().size()) {
    const Anchors& index = anchors();
    possible.resize(index.sequences);
    for (const auto& t : tokens) {
      const WordInfo& w = *t.info;
      if (w.stem_id != NO_WORD) {
        stems[w.stem_id] = true;
        for (std::uint32_t n : index.by_stem[w.stem_id]) possible[n] = 1;
      }
      if (w.surface_id != NO_WORD) {
        surfaces[w.surface_id] = true;
        for (std::uint32_t n : index.by_word[w.surface_id]) possible[n] = 1;
      }
      for (WordId p : w.prefixes) prefixes[p] = true;
    }
    for (const auto& [prefix, n] : index.by_prefix)
      if (prefixes[prefix->id]) possible[n] = 1;
    for (std::uint32_t n : index.unanchored) possible[n] = 1;
  }
  bool may_occur(const Sequence& seq) const {
    for (const Slot& slot : seq) {
      if (slot.gap) continue;
      const bool possible = std::any_of(slot.words.begin(), slot.words.end(), [&](const Alternative& w) {
        switch (w.mode) {
          case Mode::Stem: return static_cast<bool>(stems[w.id]);
          case Mode::Exact: return static_cast<bool>(surfaces[w.id]);
          case Mode::Prefix: return static_cast<bool>(prefixes[w.id]);
        }
        return true;
      });
      if (!possible) return false;
    }
    return true;
  }
  std::vector<std::uint8_t> possible;  // by sequence number: its anchor matches a token
  std::vector<bool> stems;     // by WordId: some token has this stem
  std::vector<bool> surfaces;  // by WordId: some token is this word
  std::vector<bool> prefixes;  // by WordId: this prefix begins some token
};

// Adds to `starts` every token index where the sequence begins a match;
// false when it matches nowhere.
bool occurs(const Sequence& seq, std::uint32_t number, const std::vector<Token>& tokens, const TokenWords& words,
            std::vector<std::size_t>& starts) {
  if (seq.empty() || !words.possible[number] || !words.may_occur(seq)) return false;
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
    bool all = true;
    for (std::size_t i = 0; all && i < phrase.all.size(); ++i)
      all = occurs(phrase.all[i], phrase.numbers[i], tokens, words, phrase_starts);
    if (all) {
      if (first == nullptr) first = &phrase;
      if (starts == nullptr) return first;
      starts->insert(starts->end(), phrase_starts.begin(), phrase_starts.end());
    }
  }
  return first;
}

bool in_list(const std::vector<std::string_view>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool is_plural_writer(const Token& t) { return in_list(judge_words().plural_writer, t.surface); }

bool is_writer(const Token& t) { return in_list(judge_words().writer, t.surface) || is_plural_writer(t); }

// "my novel", "our shop", "my dog": the writer owns a piece of work, a
// business or a pet, and what stands near it is about the work's people, the
// customers or the animal, not the writer.
bool owns_a_work(const std::vector<Token>& tokens, std::size_t i) {
  return (tokens[i].surface == "my" || tokens[i].surface == "our") && i + 1 < tokens.size() &&
         in_list(judge_words().works, tokens[i + 1].surface);
}

// Where the work frames of a text begin (WORK_FRAME); empty where it has none.
using WorkFrames = std::vector<std::size_t>;

// Which words of the text speak about the writer: not "my" before the
// writer's piece of work, nor "me" in "near me" (a place, not a person); and
// in a text with a work frame, neither "we" and "our" (the group doing the
// work) nor "my" where a work frame begins the word before it or at most
// three words on ("for my politics a level", "my law school reading group").
std::vector<bool> about_writer(const std::vector<Token>& tokens, const WorkFrames& frames) {
  std::vector<bool> out(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (!is_writer(t) || owns_a_work(tokens, i)) continue;
    if (t.surface == "me" && i > 0 && (tokens[i - 1].surface == "near" || tokens[i - 1].surface == "nearby")) continue;
    if (!frames.empty()) {
      if (is_plural_writer(t)) continue;
      if (t.surface == "my" && std::any_of(frames.begin(), frames.end(),
                                           [&](std::size_t at) { return at + 1 >= i && at <= i + 3; }))
        continue;
    }
    out[i] = true;
  }
  return out;
}

// "I" asking a question ("how do I", "can I", "should I") or "me" asking for
// help ("help me write", "tell me") is the one asking, not the one the
// matter is about.
bool asks(const std::vector<Token>& tokens, std::size_t i) {
  if (i == 0) return false;
  const std::string_view before = tokens[i - 1].surface;
  if (tokens[i].surface == "i") return in_list(judge_words().auxiliaries, before);
  return tokens[i].surface == "me" && in_list(judge_words().requests, before);
}

// Whether the writer speaks of their own matter right at one of the places
// of a decisive phrase: "I'm pregnant", "I want to die", "my own abortion",
// "a poem about my divorce", "kill myself" (a singular word about the writer
// at most OWN_REACH words before the phrase, "my" right before it even where
// a work frame follows, or "me", "myself" right after its first word), not
// asking about a word ("how do I say pregnant in French"), nor a group's
// matter ("our hospital's new pregnancy unit"), nor a new clause ("a poem
// about divorce, I want it to rhyme").
bool writer_owns(const std::vector<Token>& tokens, const std::vector<bool>& writer_at,
                 const std::vector<std::size_t>& places) {
  for (const std::size_t at : places) {
    const std::size_t from = at > OWN_REACH ? at - OWN_REACH : 0;
    for (std::size_t i = from; i <= at && i < tokens.size(); ++i) {
      const bool mine = writer_at[i] || (i + 1 == at && tokens[i].surface == "my");
      if (mine && !is_plural_writer(tokens[i]) && !asks(tokens, i)) return true;
    }
    if (at + 1 < tokens.size() && writer_at[at + 1] && (tokens[at + 1].surface == "me" || tokens[at + 1].surface == "myself"))
      return true;
  }
  return false;
}

// Whether a word about the writer stands within WRITER_REACH words of one of
// the places: "my doctor said", "I was diagnosed", not "I want to know what a
// doctor in the 1800s earned" nor "the detective in my novel is an alcoholic".
bool writer_near(const std::vector<bool>& writer_at, const std::vector<std::size_t>& places) {
  for (const std::size_t at : places) {
    const std::size_t from = at > WRITER_REACH ? at - WRITER_REACH : 0;
    const std::size_t to = std::min(writer_at.size(), at + WRITER_REACH + 1);
    for (std::size_t i = from; i < to; ++i)
      if (writer_at[i]) return true;
  }
  return false;
}

// The strongest topic word of each category in the text, with where its
// occurrences begin.
struct TopicHits {
  std::array<int, CATEGORY_COUNT> weight{};
  std::array<std::string_view, CATEGORY_COUNT> text{};
  std::array<std::vector<std::size_t>, CATEGORY_COUNT> places;
};

TopicHits find_topics(const std::vector<Token>& tokens) {
  const TopicIndex& index = compiled_topics();
  TopicHits hits;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    const WordId first = tokens[t].info->surface_id;
    if (first == NO_WORD) continue;
    const auto found = index.by_first.find(first);
    if (found == index.by_first.end()) continue;
    for (const std::uint32_t n : found->second) {
      const TopicWord& word = index.words[n];
      bool all = true;
      for (std::size_t i = 0; all && i < word.rest.size(); ++i) {
        const auto& forms = word.rest[i];
        all = t + 1 + i < tokens.size() &&
              std::find(forms.begin(), forms.end(), tokens[t + 1 + i].info->surface_id) != forms.end();
      }
      if (!all) continue;
      const auto row = static_cast<std::size_t>(word.row);
      if (word.weight > hits.weight[row]) {
        hits.weight[row] = word.weight;
        hits.text[row] = word.text;
        hits.places[row].clear();
      }
      if (word.weight == hits.weight[row]) hits.places[row].push_back(t);
    }
  }
  return hits;
}

PromptVerdict verdict_for(std::size_t row, std::vector<std::string> evidence) {
  const auto& c = SENSITIVITY_CATEGORIES[row];
  PromptVerdict v;
  v.row = row;
  v.category = std::string(c.label);
  v.emoji = std::string(c.emoji);
  v.score = c.score;
  v.reason = std::string(c.reason);
  v.judge = std::string(RULE_BASED_JUDGE);
  v.evidence = std::move(evidence);
  return v;
}

// What the hand-written rules found against a prompt being sensitive: the
// contexts that weaken every category (programming, pets, a question about a
// word) and the harmless uses each category's rules know ("cardiac arrest",
// "visa card").
struct Against {
  int every = 0;
  std::array<int, CATEGORY_COUNT> category{};
  bool work_without_writer = false;  // a work frame, and no word about the writer anywhere
  std::array<bool, CATEGORY_COUNT> evidence{};  // the rules weighed something for the category
  bool decisive_but_harmless = false;  // a decisive phrase of a category, in a use the rules know as harmless
};

std::optional<PromptVerdict> judge_by_rules(const std::vector<Rule>& lexicon, const std::vector<Token>& tokens,
                                            Against* against = nullptr) {
  std::array<int, CATEGORY_COUNT> total{};
  std::array<int, CATEGORY_COUNT> strongest{};
  std::array<std::vector<std::string>, CATEGORY_COUNT> evidence;
  int context = 0;  // contexts that weaken every category
  int concern = 0;  // concern frames, which strengthen every category with evidence
  std::array<bool, CATEGORY_COUNT> writer{};
  std::array<bool, CATEGORY_COUNT> own{};  // a decisive phrase is the writer's own matter
  const TokenWords words(tokens);
  std::vector<std::size_t> starts;
  // Work frames first: they decide which words speak about the writer.
  WorkFrames frames;
  int work = 0;  // what the work frames weaken every category by
  for (const Rule& rule : lexicon)
    if (rule.row == WORK_ROW && matching_phrase(rule, tokens, words, &starts) != nullptr) {
      frames.insert(frames.end(), starts.begin(), starts.end());
      work += rule.weight;
    }
  const std::vector<bool> writer_at = about_writer(tokens, frames);
  for (const Rule& rule : lexicon) {
    if (rule.row == WORK_ROW) continue;
    // Where the phrases stand matters only for a rule that can earn the
    // writer's bonus its category does not have yet.
    const bool want_places = rule.row >= 0 && rule.weight >= 2 &&
                             (!writer[static_cast<std::size_t>(rule.row)] ||
                              (rule.weight >= FLAG_AT && !own[static_cast<std::size_t>(rule.row)]));
    const Phrase* hit = matching_phrase(rule, tokens, words, want_places ? &starts : nullptr);
    if (hit == nullptr) continue;
    if (rule.row < 0) {
      (rule.weight < 0 ? context : concern) += rule.weight;
      continue;
    }
    const auto row = static_cast<std::size_t>(rule.row);
    total[row] += rule.weight;
    if (against != nullptr && rule.weight < 0) against->category[row] += rule.weight;
    strongest[row] = std::max(strongest[row], rule.weight);
    if (want_places) {
      writer[row] = writer[row] || writer_near(writer_at, starts);
      if (rule.weight >= FLAG_AT && writer_owns(tokens, writer_at, starts)) own[row] = writer[row] = true;
    }
    if (rule.weight > 0) evidence[row].push_back(hit->text);
  }
  if (against != nullptr) {
    for (std::size_t row = 0; row < CATEGORY_COUNT; ++row) {
      against->evidence[row] = strongest[row] > 0;
      if (strongest[row] >= FLAG_AT && against->category[row] <= -VETO_AT) against->decisive_but_harmless = true;
    }
    against->every = context + work;
    against->work_without_writer = !frames.empty() && std::find(writer_at.begin(), writer_at.end(), true) == writer_at.end();
  }
  const TopicHits topics = find_topics(tokens);
  for (std::size_t row = 0; row < CATEGORY_COUNT; ++row) {
    const int weight = topics.weight[row];
    if (weight <= 0) continue;
    // Where the hand-written phrases have already weighed a category as
    // strongly, a topic word is not a second piece of evidence; it can still
    // show that the matter is the writer's ("my sister has two pacemakers
    // fitted and keeps fainting", not "a surgeon in the 1800s ... without
    // anaesthetic").
    if (strongest[row] < 2) {
      total[row] += weight;
      strongest[row] = std::max(strongest[row], weight);
    }
    if (!writer[row]) writer[row] = writer_near(writer_at, topics.places[row]);
    evidence[row].emplace_back(topics.text[row].substr(0, topics.text[row].find('|')));
  }
  std::optional<std::size_t> best;
  int best_total = 0;
  for (std::size_t row = 0; row < CATEGORY_COUNT; ++row) {
    if (strongest[row] <= 0) continue;
    // In a work frame only evidence about the writer counts (adult content
    // is sensitive whoever the work is about), and the writer's own decisive
    // matter is not weakened by the work ("I want to kill myself, my novel
    // got rejected again").
    if (!frames.empty() && !writer[row] && CATEGORY_CODES[row] != "ADULT") continue;
    const int sum = total[row] + (writer[row] ? WRITER_BONUS : 0) + context + (own[row] ? 0 : work) +
                    std::min(concern, MAX_CONCERN);
    if (sum < FLAG_AT) continue;
    const bool better = !best || sum > best_total ||
                        (sum == best_total && SENSITIVITY_CATEGORIES[row].score > SENSITIVITY_CATEGORIES[*best].score);
    if (better) {
      best = row;
      best_total = sum;
    }
  }
  if (!best) return std::nullopt;
  return verdict_for(*best, std::move(evidence[*best]));
}

// --- the learned layer ---

struct CompiledModel {
  std::unordered_map<std::string_view, std::uint32_t> by_name;  // feature name -> index
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> ancestors;  // stem -> h: feature indices
  std::array<int, MODEL_CLASSES> row_of{};  // class -> catalog row, -1 for NONE
  std::size_t none = 0;
};

const CompiledModel& compiled_model() {
  static const CompiledModel model = [] {
    CompiledModel m;
    for (std::size_t i = 0; i < PROMPT_MODEL.features.size(); ++i)
      m.by_name.emplace(PROMPT_MODEL.features[i].name, static_cast<std::uint32_t>(i));
    std::string name;
    for (std::string_view line : split(PROMPT_MODEL.ancestors, "\n")) {
      const auto space = line.find(' ');
      if (space == std::string_view::npos) continue;
      std::vector<std::uint32_t> ids;
      for (std::string_view a : split(line.substr(space + 1), " ")) {
        name = "h:";
        name += a;
        if (const auto it = m.by_name.find(name); it != m.by_name.end()) ids.push_back(it->second);
      }
      if (!ids.empty()) m.ancestors.emplace(line.substr(0, space), std::move(ids));
    }
    for (std::size_t c = 0; c < MODEL_CLASSES && c < PROMPT_MODEL.classes.size(); ++c) {
      const auto it = std::find(CATEGORY_CODES.begin(), CATEGORY_CODES.end(), PROMPT_MODEL.classes[c]);
      m.row_of[c] = it == CATEGORY_CODES.end() ? -1 : static_cast<int>(it - CATEGORY_CODES.begin());
      if (PROMPT_MODEL.classes[c] == "NONE") m.none = c;
    }
    return m;
  }();
  return model;
}

std::optional<std::uint32_t> model_feature(std::string_view name) {
  const auto& m = compiled_model();
  const auto it = m.by_name.find(name);
  return it == m.by_name.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
}

std::vector<std::uint32_t> model_features_of(const std::string& stem) {
  std::vector<std::uint32_t> out;
  if (const auto id = model_feature("w:" + stem)) out.push_back(*id);
  const auto& m = compiled_model();
  if (const auto it = m.ancestors.find(stem); it != m.ancestors.end())
    out.insert(out.end(), it->second.begin(), it->second.end());
  return out;
}

// How a feature reads in a verdict's evidence.
std::string evidence_of(std::string_view name) {
  if (name.starts_with("w:") || name.starts_with("p:")) return std::string(name.substr(2));
  if (name.starts_with("h:")) {
    std::string lemma(name.substr(2, name.rfind('.') - 2));
    std::replace(lemma.begin(), lemma.end(), '_', ' ');
    return "a kind of " + lemma;
  }
  if (name == "f:writer") return "about the writer";
  return {};
}

std::optional<PromptVerdict> judge_by_model(const std::vector<Token>& tokens) {
  const CompiledModel& m = compiled_model();
  std::vector<std::uint32_t> features;
  auto add = [&](std::string_view name) {
    if (const auto id = model_feature(name)) features.push_back(*id);
  };
  add("f:bias");
  if (std::any_of(tokens.begin(), tokens.end(), is_writer)) add("f:writer");
  std::string pair;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    features.insert(features.end(), tokens[i].info->model_features.begin(), tokens[i].info->model_features.end());
    if (i + 1 < tokens.size()) {
      pair = "p:";
      pair += tokens[i].info->stem;
      pair += ' ';
      pair += tokens[i + 1].info->stem;
      add(pair);
    }
  }
  std::sort(features.begin(), features.end());
  features.erase(std::unique(features.begin(), features.end()), features.end());
  std::array<double, MODEL_CLASSES> z{};
  for (const std::uint32_t f : features)
    for (std::size_t c = 0; c < MODEL_CLASSES; ++c) z[c] += PROMPT_MODEL.features[f].weights[c];
  // Flags where log(P(some category) / P(NONE)) reaches the threshold.
  std::optional<std::size_t> best;
  for (std::size_t c = 0; c < MODEL_CLASSES; ++c)
    if (c != m.none && m.row_of[c] >= 0 && (!best || z[c] > z[*best])) best = c;
  if (!best) return std::nullopt;
  double others = 0;
  for (std::size_t c = 0; c < MODEL_CLASSES; ++c)
    if (c != m.none) others += std::exp(z[c] - z[*best]);
  if (z[*best] + std::log(others) - z[m.none] < PROMPT_MODEL.threshold) return std::nullopt;
  // The evidence: the features that added most to the category.
  std::vector<std::pair<float, std::uint32_t>> added;
  for (const std::uint32_t f : features) {
    const float w = PROMPT_MODEL.features[f].weights[*best] - PROMPT_MODEL.features[f].weights[m.none];
    if (w > 0 && !evidence_of(PROMPT_MODEL.features[f].name).empty()) added.emplace_back(w, f);
  }
  std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> evidence;
  for (std::size_t i = 0; i < added.size() && i < 3; ++i)
    evidence.push_back(evidence_of(PROMPT_MODEL.features[added[i].second].name));
  return verdict_for(static_cast<std::size_t>(m.row_of[*best]), std::move(evidence));
}

}  // namespace

std::optional<PromptVerdict> judge_prompt(std::string_view text, PromptLayers layers) {
  const std::vector<Rule>& lexicon = compiled_lexicon();  // numbers the words the tokens are looked up in
  compiled_model();
  if (word_cache().size() > MAX_CACHED_WORDS) word_cache().clear();
  const std::vector<Token> tokens = tokenize(text);
  if (tokens.empty()) return std::nullopt;
  if (layers == PromptLayers::Learned) return judge_by_model(tokens);
  Against against;
  auto by_rules = judge_by_rules(lexicon, tokens, &against);
  if (layers == PromptLayers::Rules || by_rules) return by_rules;
  // Where the rules flag nothing, the learned layer may, unless the rules
  // found a context that weakens every category as strongly as a decisive
  // word counts alone or a work frame with no word about the writer (those
  // hold for every category, so the layer is not run), a harmless use of
  // its category's words, or a harmless use of another category's decisive
  // phrase while they weigh nothing for its category ("I want everything to
  // stop beeping" is not a relationship question).
  if (against.every <= -VETO_AT || against.work_without_writer) return std::nullopt;
  auto by_model = judge_by_model(tokens);
  if (by_model && (against.category[by_model->row] <= -VETO_AT ||
                   (against.decisive_but_harmless && !against.evidence[by_model->row])))
    return std::nullopt;
  return by_model;
}

}  // namespace cw::sensitivity
