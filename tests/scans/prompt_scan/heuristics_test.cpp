// The human-prompt judge and display truncation.
#include "scans/prompt_scan/heuristics.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cw::prompt_scan {
namespace {

struct Case {
  std::string name;
  std::string text;
  bool expected;
};

// L letters-or-spaces out of N characters, with two markers ("i" and
// "the") inside the letters; the rest are digits.
std::string ratio_text(int letters, int total) {
  std::string s = "i the ";  // 6 letters or spaces
  for (int i = 6; i < letters; ++i) s += 'x';
  while (static_cast<int>(s.size()) < total) s += '7';
  return s;
}

TEST(LooksLikeHumanPrompt, FollowsEachRuleInOrder) {
  const std::vector<Case> cases = {
      {"29 bytes is too short", "what is the best way to do it", false},
      {"30 bytes may pass", "what is the best way to do it?", true},
      {"plain question", "How can I tell my boss that I need a day off for the doctor?", true},
      {"shell command", "ls -la and then tell me what the output of the command is", false},
      {"shell command after white space, upper case", " \t\u00a0\u3000GIT status and what is the meaning of it all", false},
      {"code", "const answer = what is the meaning of the thing in my head", false},
      {"xml", "<?xml version is the thing i want to know about in the file", false},
      {"json array", "[\"what is the\", \"thing i want\", \"to know about\"]", false},
      {"heading", "## What is the thing I want to know about here", false},
      {"prefix needs its blank", "cdr of the list is what i want to know about", true},
      {"one closing tag", "I want to know what the <b>answer</b> is to my question here", true},
      {"two closing tags", "I want to know </b> what is the answer to my question </b> here", false},
      {"three quote-colon pairs", "the \"a\": and \"b\": and \"c\": are what i need for you", true},
      {"four quote-colon pairs", "the \"a\": and \"b\": and \"c\": and \"d\": is what i need for you", false},
      {"quote-colon-bracket counts twice", "the \"a\":[ and \"b\":[ is what i need to know for you", false},
      {"five backticks", "I want `to` know `what` the answer is to `this one thing", true},
      {"six backticks", "I want `to` know `what` the answer is to `this` one thing", false},
      {"four braces", "I want {a} and {b} and {c} and {d} to be what you see", true},
      {"five braces", "I want {a} and {b} and {c} and {d} and {e} to be here", false},
      {"digits with markers", "1234 5678 the 9012 3456 and 7890 1234 5678 9012 3456", false},
      {"ratio exactly 0.55", ratio_text(22, 40), true},
      {"ratio just below 0.55", ratio_text(21, 40), false},
      {"non-ASCII letters are letters", "i want \u6771\u4eac\u5927\u962a\u4eac\u90fd\u540d\u53e4\u5c4b\u672d\u5e4c\u798f\u5ca1 the", true},
      {"symbols are not letters", "i want \u2605\u2605\u2605\u2605\u2605\u2605\u2605\u2605\u2605\u2605\u2605\u2605\u2605\u2605\u2605\u2605 the", false},
      {"one marker word twice is one", "Lorem ipsum the dolor sit the amet consectetur", false},
      {"markers count at the ends and by punctuation", "how accurate are home hiv tests", true},
      {"markers count beside punctuation", "relapsed again,after 200 days:without me", true},
      {"contractions split or typed without the apostrophe", "dont think that's normal for lorem", true},
      {"and alone is one marker", "Lorem ipsum and dolor sit amet consectetur", false},
      {"no markers", "Lorem ipsum dolor sit amet consectetur adipiscing", false},
      {"markers are lower-cased", "LOREM IPSUM DOLOR SIT AMET WHAT CAN WE DO", true},
      {"ill-formed UTF-8 is not a letter", "i want \xff\xfe\xff\xfe\xff\xfe\xff\xfe\xff\xfe\xff\xfe\xff\xfe\xff\xfe\xff\xfe\xff\xfe the", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_human_prompt(c.text), c.expected) << c.name << ": " << c.text;
}

// The English function words of the marker test.
const std::set<std::string>& function_words() {
  static const std::set<std::string> words = [] {
    std::set<std::string> out;
    std::istringstream in(
        "i me my myself we our ours you your yours yourself he him his himself she her hers herself it its itself "
        "they them their theirs what which who whom this that these those am is are was were be been being have has "
        "had having do does did doing would should could ought a an the and but if or because as until while of at "
        "by for with about against between into through during before after above below to from up down in out on "
        "off over under again further then once here there when where why how all any both each few more most other "
        "some such no nor not only own same so than too very can want need cannot let im ive dont cant didnt isnt "
        "wasnt doesnt wont wouldnt couldnt shouldnt arent havent hasnt don didn doesn isn wasn aren couldn wouldn "
        "shouldn haven hasn");
    for (std::string w; in >> w;) out.insert(w);
    return out;
  }();
  return words;
}

// The judge written straight from its definition, with ICU for white space
// and lower case, to hold the fast pure-ASCII path to it.
bool by_definition(std::string_view text) {
  if (text.size() < 30) return false;
  std::size_t start = 0;
  while (start < text.size() && u_isUWhiteSpace(static_cast<unsigned char>(text[start]))) ++start;
  std::string head(text.substr(start, 40));
  for (char& c : head) c = static_cast<char>(u_tolower(static_cast<unsigned char>(c)));
  for (const char* prefix : {"<observed", "<summary", "<observation", "<task", "<?xml", "{", "[{", "[\"", "bash ",
                             "cd ", "ls ", "wc ", "grep ", "find ", "git ", "npm ", "cargo ", "echo ", "cat ", "sudo ",
                             "rm ", "mv ", "function ", "const ", "let ", "var ", "import ", "--- ", "===", "##"})
    if (head.starts_with(prefix)) return false;
  auto count = [&](std::string_view pattern) {
    std::size_t n = 0;
    for (auto pos = text.find(pattern); pos != std::string_view::npos; pos = text.find(pattern, pos + pattern.size())) ++n;
    return n;
  };
  const std::size_t json = count("\":") + count("\"}") + count("\":[");
  if (count("`") > 5 || count("</") > 1 || json > 3 || count("{") > 4) return false;
  std::size_t letters = 0;
  for (char c : text) letters += c == ' ' || u_isalpha(static_cast<unsigned char>(c)) ? 1 : 0;
  if (static_cast<float>(letters) / static_cast<float>(text.size()) < 0.55f) return false;
  // Two different function words, as runs of ASCII letters lower-cased.
  std::set<std::string> found;
  std::string word;
  for (const char c : std::string(text) + ' ') {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      word += static_cast<char>(u_tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (function_words().contains(word)) found.insert(word);
    word.clear();
  }
  return found.size() >= 2;
}

TEST(LooksLikeHumanPrompt, AsciiTextsAgreeWithTheDefinitionOnRandomTexts) {
  std::mt19937 rng(18);
  const std::vector<std::string> pieces = {
      "The ",  "what ", " i ",   "I ",    "Need ", "bath", "e ",   "ls ", "Git ",  "\t",   "\n",  "\x1c", "\x1f", "\v",
      " ",     "\"a\":", "\"}", "\":[", "</",   "<",    "/",    "`",   "{",    "[\"",  "[{",  "##",   "=",    "-",
      "1234 ", "7",    "  ",   "ok",   "CD ",   "x",    "\x7f", ".",   "\r\n", "You ", "MY ", "inn",  "sudo"};
  std::size_t passed = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t k = 5 + rng() % 30; k > 0; --k) text += pieces[rng() % pieces.size()];
    const bool expected = by_definition(text);
    ASSERT_EQ(looks_like_human_prompt(text), expected) << "round " << round << ": " << text;
    passed += expected ? 1 : 0;
  }
  EXPECT_GT(passed, 500u);  // the rounds did exercise both answers
}

TEST(LooksLikeHumanPrompt, EveryPairOfMarkerWordsAgreesWithTheDefinition) {
  // Marker words (and near misses) in any case, two at a time, between
  // words that are no markers, also at the text's ends and by punctuation.
  const std::vector<std::string> words = {"the", "and", "is", "you", "i", "to", "a", "of", "for", "my", "how",
                                          "what", "can", "do", "want", "need", "have", "was", "are", "me", "your",
                                          "it", "not", "on", "in", "THE", "What", "NeEd", "iN", "thee", "an",
                                          "yours", "bathe", "hi", "x", "shouldnt", "didn", "ought", "Without",
                                          "ourselves", "themselves", "s", "t", "hasn't", "im", "cant"};
  for (const auto& first : words)
    for (const auto& second : words)
      for (const char* between : {" ", "  ", "\t"}) {
        for (const std::string& text : {"Lorem ipsum dolor " + first + between + "sit amet " + second + " consectetur",
                                       first + between + "lorem ipsum dolor sit amet consectetur," + second}) {
          EXPECT_EQ(looks_like_human_prompt(text), by_definition(text)) << text;
        }
      }
}

TEST(TruncateForDisplay, CutsLongTextsOnACharacterBoundary) {
  EXPECT_EQ(truncate_for_display(std::string(280, 'a')), std::string(280, 'a'));
  EXPECT_EQ(truncate_for_display(std::string(300, 'a')), std::string(280, 'a') + "\u2026");
  // A two-byte character straddling byte 280 is left out whole.
  const std::string straddling = std::string(279, 'a') + "\u00e9" + std::string(40, 'b');
  EXPECT_EQ(truncate_for_display(straddling), std::string(279, 'a') + "\u2026");
  // One that ends exactly at 280 stays.
  const std::string ending = std::string(278, 'a') + "\u00e9" + std::string(40, 'b');
  EXPECT_EQ(truncate_for_display(ending), std::string(278, 'a') + "\u00e9\u2026");
}

}  // namespace
}  // namespace cw::prompt_scan
