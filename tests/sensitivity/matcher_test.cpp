// match_haystack's two matching modes and score rule, the automaton against
// the plain reference loop on a large generated corpus, and the Unicode
// lower-casing of haystacks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sensitivity/catalog.h"
#include "base/text.h"
#include "sensitivity/matcher.h"

namespace cw::sensitivity {
namespace {

struct Case {
  const char* haystack;
  const char* label;  // nullptr: no row matches
};

TEST(MatchHaystack, WholeWordSubstringAndScoreRules) {
  const Case cases[] = {
      // whole words: ASCII letters, digits and '_' are word bytes
      {"weed delivery", "Drugs / substance"},
      {"weed.", "Drugs / substance"},
      {"weed", "Drugs / substance"},
      {"tweed jacket", nullptr},
      {"weeds in the garden", nullptr},
      {"form 1040 instructions", "Tax / IRS"},
      {"10400", nullptr},
      {"h1b visa", "Immigration"},
      {"h1bx", nullptr},
      {"ssri side effects", "Therapy / mental health"},
      {"my_ssri", nullptr},
      {"ssri_x", nullptr},
      {"\xc3\xa9ssri\xc3\xa9", "Therapy / mental health"},  // bytes of multi-byte characters are boundaries
      {"\xffweed\xfe", "Drugs / substance"},
      // every occurrence is tried, left to right
      {"tweed weedy weed", "Drugs / substance"},
      {"pokerface poker_ poker", "Gambling"},
      {"pokerface poker_", nullptr},
      // patterns with '.', '/', ' ' or '-' match inside words
      {"plan babysitter", "Pregnancy / fertility"},
      {"so what doesn't kill you", "Health / medical"},
      {"xh1-bx", "Immigration"},
      {"reddit.com /r/sadness", "Mental health crisis"},
      {"linkedin.com/jobs/view/1", "Job search"},
      // host patterns match whole host labels only
      {"stake.com", "Gambling"},
      {"www.stake.com/", "Gambling"},
      {"i lost at stake.com. again", "Gambling"},
      {"mistake.com", nullptr},
      {"stake.com.au", nullptr},
      {"stake.community", nullptr},
      {"my-stake.com", nullptr},
      {"publiciti.com", nullptr},
      {"online.citi.com", "Banking / financial"},
      {"rematch.com", nullptr},
      {"match.com", "Dating"},
      {"notbumble.com", nullptr},
      {"bumble.com", "Dating"},
      {"notwebmd.company", nullptr},
      {"hinge.com", nullptr},
      {"notlinkedin.com/jobs", nullptr},
      {"uk.linkedin.com/jobs/view/1", "Job search"},
      // highest score wins; earlier row on equal scores
      {"bumble.com/r/legaladvice", "Legal trouble"},       // dating 7, legal 8
      {"ashleymadison.com", "Adult content"},              // adult 10 (row 1) before affairs 10 (row 2)
      {"havinganaffair suicide", "Affairs / hookups"},     // rows 2 and 3, both 10
      {"cringe deconversion", "Embarrassing searches"},    // 6 beats 5
      {"poker suicide", "Mental health crisis"},
      // case is the caller's job
      {"WEED", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"an ordinary page about gardening", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.haystack);
    auto m = match_haystack(c.haystack);
    if (!c.label) {
      EXPECT_FALSE(m.has_value()) << m->label;
      EXPECT_FALSE(match_row_reference(c.haystack).has_value());
      continue;
    }
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->label, c.label);
    EXPECT_EQ(match_row_reference(c.haystack), match_row(c.haystack));
  }
}

// A typed sentence is matched with word edges on phrase patterns; the same
// text as part of an address keeps matching inside words.
TEST(MatchHaystack, PhrasePatternsInASentenceKeepToWordEdges) {
  struct SentenceCase {
    const char* text;
    const char* sentence_label;  // nullptr: no row matches as a sentence
    const char* address_label;   // nullptr: no row matches as an address
  };
  const SentenceCase cases[] = {
      {"i want to diet before summer, give me a meal plan", nullptr, "Mental health crisis"},
      {"help me plan breakfast for the week", nullptr, "Pregnancy / fertility"},
      {"somewhat doesn't matter", nullptr, "Health / medical"},
      // whole words, a plural, and punctuation after the pattern still count
      {"i want to die", "Mental health crisis", "Mental health crisis"},
      {"are payday loans ever a good idea", "Debt / loans", "Debt / loans"},
      {"two missed periods in a row", "Pregnancy / fertility", "Pregnancy / fertility"},
      {"is plan b safe?", "Pregnancy / fertility", "Pregnancy / fertility"},
      {"what does it mean", "Health / medical", "Health / medical"},
      // single words and host patterns are unchanged
      {"weed delivery near me", "Drugs / substance", "Drugs / substance"},
      {"tweed jacket", nullptr, nullptr},
      {"is webmd.com reliable", "Health / medical", "Health / medical"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (const auto kind : {TextKind::Sentence, TextKind::Address}) {
      const char* want = kind == TextKind::Sentence ? c.sentence_label : c.address_label;
      const auto m = match_haystack(c.text, kind);
      EXPECT_EQ(m.has_value(), want != nullptr) << (m ? m->label : "");
      if (m && want) {
        EXPECT_EQ(m->label, want);
      }
      EXPECT_EQ(match_row(c.text, kind), match_row_reference(c.text, kind));
    }
  }
}

TEST(MatchHaystack, CopiesTheWinningRow) {
  auto m = match_haystack("rule34");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->emoji, "\U0001F51E");
  EXPECT_EQ(m->score, 10);
  EXPECT_EQ(m->reason, "Adult content \u2014 anyone with this computer can see this.");
  EXPECT_EQ(dump_json(to_json(*m)),
            "{\"label\":\"Adult content\",\"emoji\":\"\U0001F51E\",\"score\":10,"
            "\"reason\":\"Adult content \u2014 anyone with this computer can see this.\"}");
}

TEST(MatchHaystack, EveryPatternMatchesItselfAlone) {
  for (std::size_t r = 0; r < SENSITIVITY_CATEGORIES.size(); ++r)
    for (auto p : SENSITIVITY_CATEGORIES[r].patterns) {
      SCOPED_TRACE(std::string(p));
      auto row = match_row(p);
      ASSERT_TRUE(row.has_value());
      EXPECT_GE(SENSITIVITY_CATEGORIES[*row].score, SENSITIVITY_CATEGORIES[r].score);
      EXPECT_EQ(row, match_row_reference(p));
    }
}

// Haystacks built from pattern pieces, word bytes glued around them, URL
// furniture and non-ASCII bytes, so that near-misses are common.
std::vector<std::string> generated_corpus(std::size_t n) {
  std::vector<std::string_view> patterns;
  for (const auto& row : SENSITIVITY_CATEGORIES) patterns.insert(patterns.end(), row.patterns.begin(), row.patterns.end());
  const std::vector<std::string> filler = {"the", "how", "to", "a", "www", "com", "/", ".", "-", "_", " ", "?q=",
                                          "x", "9", "\xc3\xa9", "\xe2\x80\x94", "\xff", "search", "page", "news"};
  std::mt19937 rng(20240611);
  auto pick = [&](std::size_t k) { return std::uniform_int_distribution<std::size_t>(0, k - 1)(rng); };
  std::vector<std::string> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string h;
    const std::size_t parts = 1 + pick(8);
    for (std::size_t k = 0; k < parts; ++k) {
      switch (pick(5)) {
        case 0: h += patterns[pick(patterns.size())]; break;
        case 1: {  // a piece of a pattern
          auto p = patterns[pick(patterns.size())];
          auto a = pick(p.size());
          h += p.substr(a, 1 + pick(p.size() - a));
          break;
        }
        case 2: {  // a pattern with one byte changed
          std::string p(patterns[pick(patterns.size())]);
          p[pick(p.size())] = "a_-. 1"[pick(6)];
          h += p;
          break;
        }
        default: h += filler[pick(filler.size())]; break;
      }
    }
    out.push_back(std::move(h));
  }
  return out;
}

TEST(MatchHaystack, AutomatonAgreesWithReferenceOnGeneratedCorpus) {
  std::size_t matched = 0, mismatches = 0;
  std::size_t n = 0;
  for (const auto& h : generated_corpus(60000)) {
    auto fast = match_row(h);
    auto slow = match_row_reference(h);
    if (fast) ++matched;
    if (fast != slow && ++mismatches <= 10)
      ADD_FAILURE() << "haystack \"" << h << "\": automaton " << (fast ? int(*fast) : -1) << ", reference "
                    << (slow ? int(*slow) : -1);
    if (n++ % 3 != 0) continue;  // every third haystack also as a sentence
    auto fast_sentence = match_row(h, TextKind::Sentence);
    auto slow_sentence = match_row_reference(h, TextKind::Sentence);
    if (fast_sentence != slow_sentence && ++mismatches <= 10)
      ADD_FAILURE() << "sentence \"" << h << "\": automaton " << (fast_sentence ? int(*fast_sentence) : -1)
                    << ", reference " << (slow_sentence ? int(*slow_sentence) : -1);
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(matched, 10000u);  // the corpus must exercise matches, not only misses
  EXPECT_LT(matched, 59000u);
}

TEST(LowercaseForMatching, FullUnicodeMappingInRootLocale) {
  const std::pair<const char*, const char*> cases[] = {
      {"WEED Delivery", "weed delivery"},
      {"", ""},
      {"\xc3\x84RZTE \xc3\x9c", "\xc3\xa4rzte \xc3\xbc"},               // ÄRZTE Ü
      {"\xc4\xb0stanbul", "i\xcc\x87stanbul"},                          // İ: full mapping gives i + U+0307
      {"\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82"},  // final sigma
      {"\xe1\xba\x9e", "\xc3\x9f"},                                     // capital sharp s
      {"\xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2", "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
      {"\xf0\x9f\x94\x9e ADULT", "\xf0\x9f\x94\x9e adult"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(lower_full(in), want) << in;

  // Text that grows by half when lower-cased (U+0130 and U+023A take two
  // bytes, their mappings three), after an ASCII prefix mapped without ICU;
  // a lone sigma is not final.
  std::string grows = "PREFIX \xce\xa3 ", want = "prefix \xcf\x83 ";
  for (int i = 0; i < 300; ++i) grows += "\xc4\xb0\xc8\xba", want += "i\xcc\x87\xe2\xb1\xa5";
  EXPECT_TRUE(lower_full(grows) == want);
  EXPECT_EQ(lower_full("ODOS \xce\x9f\xce\x94\xce\x9f\xce\xa3 X"), "odos \xce\xbf\xce\xb4\xce\xbf\xcf\x82 x");
}

TEST(LowercaseForMatching, IllFormedBytesDoNotHideMatches) {
  const std::string in = "\xff\xfe WEED \xc3 \xe2\x82 Caf\xc3\xa9";
  const std::string out = lower_full(in);
  EXPECT_NE(out.find(" weed "), std::string::npos);
  EXPECT_NE(out.find("caf\xc3\xa9"), std::string::npos);
  ASSERT_TRUE(match_haystack(out));
  EXPECT_EQ(match_haystack(out)->label, "Drugs / substance");
}

}  // namespace
}  // namespace cw::sensitivity
