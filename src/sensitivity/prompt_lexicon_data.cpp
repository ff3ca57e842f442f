// The prompt judge's lexicon, read from the rules file the build embeds
// (prompt_rules.txt, section "[lexicon]"; the phrase syntax is in
// prompt_lexicon.h). The rules are views into the embedded bytes.
#include "sensitivity/prompt_lexicon.h"

#include <charconv>
#include <optional>
#include <cstddef>
#include <vector>

namespace cw::sensitivity {

namespace generated {
extern const unsigned char prompt_rules_data[];
extern const std::size_t prompt_rules_size;
}  // namespace generated

namespace {

constexpr std::string_view LEXICON_SECTION = "[lexicon]";

std::string_view rules_file() {
  return {reinterpret_cast<const char*>(generated::prompt_rules_data), generated::prompt_rules_size};
}

struct ParsedLexicon {
  std::vector<LexiconRule> rules;
  std::vector<std::string> problems;
};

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
  if (ec != std::errc() || end != weight.data() + weight.size() || phrase.empty() || code.empty()) return std::nullopt;
  if (code == "*") code = {};
  return LexiconRule{code, phrase, w};
}

const ParsedLexicon& parsed() {
  static const ParsedLexicon lexicon = [] {
    ParsedLexicon out;
    std::string_view text = rules_file();
    std::string_view section;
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
      if (section != LEXICON_SECTION) {
        out.problems.push_back("line " + std::to_string(number) + ": outside a known section");
        continue;
      }
      if (auto rule = rule_of(line)) out.rules.push_back(*rule);
      else out.problems.push_back("line " + std::to_string(number) + ": not a rule: " + std::string(line));
    }
    return out;
  }();
  return lexicon;
}

}  // namespace

const std::span<const LexiconRule> PROMPT_LEXICON(parsed().rules);

const std::vector<std::string>& lexicon_file_problems() { return parsed().problems; }

}  // namespace cw::sensitivity
