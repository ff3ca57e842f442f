// The prompt judge's learned layer, as data: a softmax over the catalog's
// category codes and "NONE", with a weight per class for each feature a
// prompt can have, and the WordNet ancestors of word stems that carry weight.
// Trained by scripts/train_prompt_model.py (which also measures it by
// cross-validation) into the committed weights, prompt_model_weights.tsv;
// the build writes them as C++ together with the WordNet ancestors
// (scripts/gen_prompt_model_data.py, from the installed wordnet-base), and
// `make test` checks that training again gives the committed weights.
// Features are named:
//   w:STEM       a word's English Snowball stem
//   p:STEM STEM  two words in a row
//   h:NAME.POS   the main noun or verb sense of a word, or one of its
//                hypernym ancestors, by the sense's first lemma
//   f:bias, f:writer (a word about the writer: i, my, we ...)
// Holds data only; prompt_judge.cpp reads it.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace cw::sensitivity {

inline constexpr std::size_t MODEL_CLASSES = 20;  // 19 categories and NONE

struct ModelFeature {
  std::string_view name;
  std::array<float, MODEL_CLASSES> weights;  // in the order of PromptModel::classes
};

struct PromptModel {
  std::span<const std::string_view> classes;  // category codes and "NONE", sorted
  std::span<const ModelFeature> features;
  // One stem a line: the stem, a space, and the names of its weighted
  // ancestors separated by spaces (without the "h:").
  std::string_view ancestors;
  double threshold;  // log(P(some category) / P(NONE)) at which the layer flags
};

extern const PromptModel PROMPT_MODEL;

}  // namespace cw::sensitivity
