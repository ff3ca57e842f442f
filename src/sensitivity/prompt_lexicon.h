// The prompt judge's lexicon: phrases with a weight for one catalog
// category (by the model's category code), or for none (a context that
// weakens every category, such as a homework or programming question).
//
// A rule lists alternative phrases separated by ", " (it counts once however
// many occur). A phrase is a sequence of slots separated by spaces; each slot
// matches one word of the prompt:
//   word    the same English stem ("diagnosed" matches "diagnosis")
//   =word   exactly this word (for words whose stem is shared with a
//           harmless one: "=abortion" must not match "abort")
//   word*   any word beginning so ("antidepress*")
//   a|b     any of these words
//   ~       up to three other words may stand here
// and " & " joins phrases that must all occur, anywhere in the prompt.
// Contractions are spelt out before matching ("can't" reads "can not").
//
// Weights: 3 decides a category alone; 2 decides it together with a word
// about the writer (I, my, we...) within five words of it, or with another
// phrase; 1 only supports; negative weights take away.
#pragma once

#include <span>
#include <string_view>

namespace cw::sensitivity {

struct LexiconRule {
  std::string_view code;  // a category code of the catalog, or "" for every category
  std::string_view phrase;
  int weight;
};

extern const std::span<const LexiconRule> PROMPT_LEXICON;

// Topic words drawn from a general word list (generated; see
// scripts/gen_prompt_topic_words.py): each phrase is plain words that match
// the prompt's words in a row by English stem, no slot syntax. A category
// counts its strongest topic word once, with the weights above: most are 2,
// so a topic word decides only together with a word about the writer, a
// concern ("should I be worried") or another phrase.
extern const std::span<const LexiconRule> PROMPT_TOPIC_WORDS;

}  // namespace cw::sensitivity
