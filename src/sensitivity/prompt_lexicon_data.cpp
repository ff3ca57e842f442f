// The prompt judge's lexicon and word lists, read from the rules file the
// build embeds (prompt_rules.txt; the phrase syntax is in prompt_lexicon.h).
// Rules and words are views into the embedded bytes.
#include "sensitivity/prompt_lexicon.h"

#include <charconv>
#include <optional>
#include <cstddef>
#include <algorithm>
#include <array>
#include <vector>

namespace cw::sensitivity {

namespace generated {
// Parses the embedded rules text once, on first use, into lexicon rules, contractions, named word
// lists and a list of problem messages, and hands out views of that single parse. The text is read
// line by line: a trailing carriage return is dropped, blank lines and lines starting with '#' are
// skipped, and a line starting with '[' becomes the current section, which decides how the
// following lines are read. Every rule and word is a view into the embedded bytes, so none of them
// owns memory.
extern const unsigned char prompt_rules_data[];
extern const std::size_t prompt_rules_size;
}  // namespace generated

namespace {

constexpr std::string_view LEXICON_SECTION = "[lexicon]";
constexpr std::string_view CONTRACTIONS_SECTION = "[contractions]";

std::string_view rules_file() {
  return {reinterpret_cast<const char*>(generated::prompt_rules_data), generated::prompt_rules_size};
}

struct ParsedLexicon {
  std::vector<LexiconRule> rules;
  JudgeWords words;
  std::vector<std::string> problems;
};

// The word list a section names, or null.
std::vector<std::string_view>* word_list(JudgeWords& words, std::string_view section) {
  if (section == "[writer]") return &words.writer;
  if (section == "[plural-writer]") return &words.plural_writer;
  if (section == "[works]") return &words.works;
  if (section == "[auxiliaries]") return &words.auxiliaries;
  if (section == "[requests]") return &words.requests;
  return nullptr;
}

// One contraction line: the contraction, a tab, two words.
bool add_contraction(JudgeWords& words, std::string_view line) {
  const auto tab = line.find('\t');
  if (tab == std::string_view::npos) return false;
  const std::string_view spelt = line.substr(tab + 1);
  const auto space = spelt.find(' ');
  // Requires exactly two non-empty words after the tab, and a non-empty contraction before it:
  // "can't\tcan not" gives "can't" spelt as "can" and "not".
  if (tab == 0 || space == std::string_view::npos || space == 0 || space + 1 >= spelt.size() ||
      spelt.find(' ', space + 1) != std::string_view::npos)
    return false;
  // A repeated contraction is not inserted, and the false result reports that line as a problem.
  return words.contractions.emplace(line.substr(0, tab), std::array{spelt.substr(0, space), spelt.substr(space + 1)})
      .second;
}

// One rule line: code, tab, weight, tab, phrases.
std::optional<LexiconRule> rule_of(std::string_view line) {
  const auto a = line.find('\t');
  if (a == std::string_view::npos) return std::nullopt;
  const auto b = line.find('\t', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  std::string_view code = line.substr(0, a);
  const std::string_view weight = line.substr(a + 1, b - a - 1);
  const std::string_view phrase = line.substr(b + 1);
  int w = 0;
  const auto [end, ec] = std::from_chars(weight.data(), weight.data() + weight.size(), w);
  // The weight must fill its whole field, so "2x" or an empty weight is rejected; a leading minus
  // is accepted.
  if (ec != std::errc() || end != weight.data() + weight.size() || phrase.empty() || code.empty()) return std::nullopt;
  // A code of "*" becomes the empty code, meaning the rule is for every category.
  if (code == "*") code = {};
  return LexiconRule{code, phrase, w};
}

const ParsedLexicon& parsed() {
  // A function-local static, so the parse runs once, even when first reached from several threads.
  static const ParsedLexicon lexicon = [] {
    ParsedLexicon out;
    std::string_view text = rules_file();
    std::string_view section;
    // Counts every physical line, skipped ones included, so problem messages point at the right
    // line.
    for (std::size_t number = 1; !text.empty(); ++number) {
      const auto nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty() || line.front() == '#') continue;
      if (line.front() == '[') {
        section = line;
        continue;
      }
      const auto problem = [&](std::string_view what) {
        out.problems.push_back("line " + std::to_string(number) + ": " + std::string(what) + ": " + std::string(line));
      };
      if (section == LEXICON_SECTION) {
        if (auto rule = rule_of(line)) out.rules.push_back(*rule);
        else problem("not a rule");
      } else if (section == CONTRACTIONS_SECTION) {
        if (!add_contraction(out.words, line)) problem("not a contraction and its two words");
      } else if (auto* list = word_list(out.words, section)) {
        // Runs of spaces produce empty pieces, which are skipped; stepping past the line's end
        // stops the loop.
        for (std::size_t at = 0; at < line.size();) {
          const auto end = std::min(line.find(' ', at), line.size());
          if (end > at) list->push_back(line.substr(at, end - at));
          at = end + 1;
        }
      } else {
        problem("outside a known section");
      }
    }
    return out;
  }();
  return lexicon;
}

}  // namespace

// Views the static rules vector, which lives until the program ends, so the span stays valid.
const std::span<const LexiconRule> PROMPT_LEXICON(parsed().rules);

const std::vector<std::string>& lexicon_file_problems() { return parsed().problems; }

const JudgeWords& judge_words() { return parsed().words; }

}  // namespace cw::sensitivity
