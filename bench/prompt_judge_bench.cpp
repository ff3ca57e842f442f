// How well the rule-based prompt judge separates sensitive prompts from
// harmless ones on the labelled prompts in tests/data, read in the parts
// tests/data/prompt_judge_parts.tsv names. The judge was fitted to the parts
// marked fitted: its hand-written rules were tuned on them (each batch
// measured once as held out before it was tuned on) and its learned layer is
// trained on them (scripts/train_prompt_model.py, whose cross-validation
// measures it). A held-out part was written without sight of the judge's
// word lists by someone who never saw it run, measured, never tuned or
// trained on, so its figures are the honest ones for prompts the judge has
// not seen. Printed per part: recall per category (flagged at all,
// and flagged with the labelled category), the false-flag rate on the
// harmless prompts, against the goal (recall >= 90 %, false flags <= 2 %);
// the same for each layer alone, for the catalog's patterns alone, for the
// scan's order (catalog first, then the judge) and for the product path (the
// scan's own prompt test, its human-prompt heuristic included; per category
// for every part, with the false flags each category drew); and the judge's
// speed.
// `--verdict-codes` prints every prompt's verdicts by position, never its
// text, to compare two builds of the judge; `--misses` lists the misses and false flags of the fitted parts and, apart,
// of each held-out part; `--explain TEXT`
// shows one verdict with the phrases that counted; `--held-out FILE` adds a
// batch of the same format (category code, tab, prompt), reported on its own
// as "given batch" (its sentences are never printed).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scans/prompt_scan/heuristics.h"
#include "scans/prompt_scan/prompt_test.h"
#include "base/text.h"
#include "sensitivity/catalog.h"
#include "sensitivity/matcher.h"
#include "sensitivity/prompt_judge.h"

namespace {

using namespace cw::sensitivity;

// A part of the labelled set as reported. "All" is every fitted prompt.
struct Part {
  enum Kind { Fitted, HeldOut, All, Given } kind;
  std::string name;
};

struct Labelled {
  std::string code;  // "NONE" for harmless
  std::string text;
  std::size_t part = 0;  // in the report's list of parts
};

constexpr std::size_t NO_PART = SIZE_MAX;

// Loads a file's prompts into part `part`; with `thirds`, every third of them
// into part `thirds` instead. A missing file adds nothing.
void load(const std::string& path, std::size_t part, std::vector<Labelled>& out, std::size_t thirds = NO_PART) {
  std::ifstream in(path);
  std::string line;
  std::size_t n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    ++n;
    out.push_back({line.substr(0, tab), line.substr(tab + 1), thirds != NO_PART && n % 3 == 0 ? thirds : part});
  }
}

// The parts in report order (each fitted part, "set's third" after the part
// of the file it is cut from, "all fitted", then each held-out part) and the
// prompts of the files the list in `dir` names.
void load_parts(const std::string& dir, std::vector<Part>& parts, std::vector<Labelled>& set) {
  std::ifstream list(dir + "prompt_judge_parts.tsv");
  struct Entry {
    std::string file, name, role;
  };
  std::vector<Entry> entries;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto a = line.find('\t'), b = line.find('\t', a == std::string::npos ? a : a + 1);
    if (b == std::string::npos) continue;
    entries.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  auto part_named = [&](const std::string& name, Part::Kind kind) {
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (parts[i].name == name) return i;
    parts.push_back({kind, name});
    return parts.size() - 1;
  };
  for (const bool held_out : {false, true}) {
    if (held_out) parts.push_back({Part::All, "all fitted"});
    for (const Entry& e : entries) {
      if ((e.role == "held-out") != held_out) continue;
      const std::size_t part = part_named(e.name, held_out ? Part::HeldOut : Part::Fitted);
      const std::size_t thirds = e.role == "thirds" ? part_named("set's third", Part::Fitted) : NO_PART;
      load(dir + e.file, part, set, thirds);
    }
  }
}

std::string code_of_row(std::size_t row) { return std::string(CATEGORY_CODES[row]); }

struct Verdict {
  bool flagged = false;
  std::string code;
};

Verdict by_judge(const std::string& text) {
  const auto v = judge_prompt(text);
  return v ? Verdict{true, code_of_row(v->row)} : Verdict{};
}

Verdict by_rules(const std::string& text) {
  const auto v = judge_prompt(text, PromptLayers::Rules);
  return v ? Verdict{true, code_of_row(v->row)} : Verdict{};
}

Verdict by_learned(const std::string& text) {
  const auto v = judge_prompt(text, PromptLayers::Learned);
  return v ? Verdict{true, code_of_row(v->row)} : Verdict{};
}

Verdict by_catalog(const std::string& text) {
  const auto row = match_row(cw::lower_full(text), TextKind::Sentence);
  return row ? Verdict{true, code_of_row(*row)} : Verdict{};
}

Verdict by_scan_order(const std::string& text) {
  const Verdict c = by_catalog(text);
  return c.flagged ? c : by_judge(text);
}

// The prompt test exactly as the scan runs it: the human-prompt heuristic,
// the catalog, then the rule-based judge. Its category is the display label,
// mapped back to the catalog row's code.
Verdict by_product_path(const std::string& text) {
  const auto v = cw::prompt_scan::test_prompt(text, cw::prompt_scan::RuleJudge::On);
  if (!v) return {};
  for (std::size_t row = 0; row < CATEGORY_CODES.size(); ++row)
    if (SENSITIVITY_CATEGORIES[row].label == v->category) return {true, code_of_row(row)};
  return {true, "?"};
}

struct Tally {
  int n = 0;
  int flagged = 0;
  int right = 0;
  int false_flags = 0;  // harmless prompts flagged as this category
};

bool fitted(const std::vector<Part>& parts, const Labelled& l) { return parts[l.part].kind == Part::Fitted; }

bool in_part(const std::vector<Part>& parts, const Labelled& l, std::size_t p) {
  return parts[p].kind == Part::All ? fitted(parts, l) : p == l.part;
}

// Which parts get the table per category: none, the parts not fitted, or every part.
enum class PerCategory { None, Unfitted, EveryPart };

void report(const char* title, const std::vector<Part>& parts, const std::vector<Labelled>& set,
            Verdict (*judge)(const std::string&), PerCategory per_category) {
  std::printf("\n== %s\n", title);
  for (std::size_t part = 0; part < parts.size(); ++part) {
    std::map<std::string, Tally> by_code;
    Tally sensitive, harmless;
    for (const auto& l : set) {
      if (!in_part(parts, l, part)) continue;
      const Verdict v = judge(l.text);
      if (l.code == "NONE") {
        ++harmless.n;
        harmless.flagged += v.flagged;
        if (v.flagged) ++by_code[v.code].false_flags;
        continue;
      }
      Tally& t = by_code[l.code];
      ++t.n, ++sensitive.n;
      t.flagged += v.flagged, sensitive.flagged += v.flagged;
      const bool right = v.flagged && v.code == l.code;
      t.right += right, sensitive.right += right;
    }
    if (sensitive.n + harmless.n == 0) continue;
    const char* name = parts[part].name.c_str();
    const double recall = 100.0 * sensitive.flagged / std::max(1, sensitive.n);
    const double false_flags = 100.0 * harmless.flagged / std::max(1, harmless.n);
    std::printf("  %-14s recall %5.1f %% (%d/%d; right category %5.1f %%)   false flags %4.1f %% (%d/%d)   goal %s\n",
                name, recall, sensitive.flagged, sensitive.n, 100.0 * sensitive.right / std::max(1, sensitive.n),
                false_flags, harmless.flagged, harmless.n, recall >= 90.0 && false_flags <= 2.0 ? "met" : "NOT met");
    if (per_category == PerCategory::EveryPart || (per_category == PerCategory::Unfitted && parts[part].kind != Part::Fitted)) {
      std::printf("  %-22s %5s %8s %16s %12s\n", "category", "n", "recall", "right category", "false flags");
      for (const auto& [code, t] : by_code) {
        const double r = t.n > 0 ? 100.0 * t.flagged / t.n : 0.0;
        std::printf("  %-22s %5d %7.1f%% %15.1f%% %12d%s\n", code.c_str(), t.n, r,
                    t.n > 0 ? 100.0 * t.right / t.n : 0.0, t.false_flags, t.n > 0 && r < 90.0 ? "   below 90 %" : "");
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--explain") == 0) {
    const auto v = judge_prompt(argv[2]);
    if (!v) std::printf("not flagged\n");
    else {
      std::printf("%s (%s)\n", v->category.c_str(), code_of_row(v->row).c_str());
      for (const auto& e : v->evidence) std::printf("  %s\n", e.c_str());
    }
    return 0;
  }
  bool misses = false;
  bool verdicts = false;
  bool verdict_codes = false;
  std::string given;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--misses") == 0) {
      misses = true;
    } else if (std::strcmp(argv[i], "--verdicts") == 0) {
      verdicts = true;
    } else if (std::strcmp(argv[i], "--verdict-codes") == 0) {
      verdict_codes = true;
    } else if (std::strcmp(argv[i], "--held-out") == 0 && i + 1 < argc) {
      given = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--misses] [--held-out FILE] | --verdicts | --verdict-codes | --explain TEXT\n",
                   argv[0]);
      return 2;
    }
  }
  const std::string dir = std::string(CW_SOURCE_DIR) + "/tests/data/";
  std::vector<Part> parts;
  std::vector<Labelled> set;
  load_parts(dir, parts, set);
  if (!given.empty()) {
    const std::size_t before = set.size();
    parts.push_back({Part::Given, "given batch"});
    load(given, parts.size() - 1, set);
    if (set.size() == before) {
      std::fprintf(stderr, "no labelled prompts in %s\n", given.c_str());
      return 1;
    }
    std::printf("given batch: %zu prompts from %s\n", set.size() - before, given.c_str());
  }
  if (set.empty()) {
    std::fprintf(stderr, "no labelled prompts in %s\n", dir.c_str());
    return 1;
  }
  if (verdicts) {
    // The rule-based layer's verdict on every labelled prompt, for training
    // and cross-validating the learned layer (scripts/train_prompt_model.py).
    // The held-out and given batches are left out: nothing is trained on them.
    for (const auto& l : set) {
      if (!fitted(parts, l)) continue;
      const auto v = judge_prompt(l.text, PromptLayers::Rules);
      std::printf("%s\t%s\n", v ? code_of_row(v->row).c_str() : "NONE", l.text.c_str());
    }
    return 0;
  }
  if (verdict_codes) {
    // Every labelled prompt's verdicts, by part and position, without its
    // text (so that two builds of the judge can be compared on the held-out
    // parts too): the judge, its rules alone, its learned layer alone and
    // the product path, each as a category code or "-".
    std::size_t n = 0;
    for (const auto& l : set) {
      const auto code = [](const Verdict& v) { return v.flagged ? v.code : std::string("-"); };
      std::printf("%s\t%zu\t%s\t%s\t%s\t%s\n", parts[l.part].name.c_str(), ++n, code(by_judge(l.text)).c_str(),
                  code(by_rules(l.text)).c_str(), code(by_learned(l.text)).c_str(), code(by_product_path(l.text)).c_str());
    }
    return 0;
  }
  int passes = 0;
  std::size_t own = 0;
  for (const auto& l : set)
    if (parts[l.part].kind != Part::Given) ++own, passes += cw::prompt_scan::looks_like_human_prompt(l.text);
  std::printf("labelled set: %zu prompts (%s); %d of them pass the human-prompt heuristic\n", own, dir.c_str(),
              passes);
  std::printf("goal: recall >= 90 %%, false flags <= 2 %%\n");

  // What the product path loses before any judge looks: the sensitive
  // prompts the human-prompt heuristic refuses, by the test they fail.
  std::printf("\n== human-prompt heuristic: sensitive prompts refused, by the test they fail\n");
  for (std::size_t part = 0; part < parts.size(); ++part) {
    std::map<std::string, int> why;
    int sensitive = 0;
    for (const auto& l : set) {
      if (!in_part(parts, l, part) || l.code == "NONE") continue;
      ++sensitive;
      if (const auto r = cw::prompt_scan::human_prompt_refusal(l.text); !r.empty()) ++why[std::string(r)];
    }
    if (sensitive == 0) continue;
    std::printf("  %-14s of %d:", parts[part].name.c_str(), sensitive);
    for (const auto& [reason, n] : why) std::printf("  %s %d", reason.c_str(), n);
    std::printf("\n");
  }

  report("rule-based judge alone (hand-written rules, then the learned layer)", parts, set, by_judge,
         PerCategory::Unfitted);
  report("hand-written rules only", parts, set, by_rules, PerCategory::Unfitted);
  report("learned layer only", parts, set, by_learned, PerCategory::None);
  report("catalog patterns alone (baseline)", parts, set, by_catalog, PerCategory::None);
  report("scan order: catalog first, then the rule-based judge", parts, set, by_scan_order, PerCategory::Unfitted);
  report("product path: the scan's prompt test (human-prompt heuristic, catalog, then the rule-based judge)", parts,
         set, by_product_path, PerCategory::EveryPart);

  // Speed: the files in tests/data judged repeatedly.
  const auto t0 = std::chrono::steady_clock::now();
  std::size_t judged = 0, flagged = 0;
  while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2))
    for (const auto& l : set)
      if (parts[l.part].kind != Part::Given) ++judged, flagged += judge_prompt(l.text).has_value();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("\njudge speed: %.0f prompts/s (%.1f us per prompt)\n", judged / secs, 1e6 * secs / judged);

  if (misses) {
    // The given batch's sentences are never printed; the held-out batch's
    // are, apart, for the next round to read once it has been measured.
    const auto list = [&](const std::string& heading, std::size_t part) {
      bool headed = false;
      for (const auto& l : set) {
        if (!in_part(parts, l, part)) continue;
        const auto v = judge_prompt(l.text);
        const bool wrong = (l.code == "NONE") != !v || (v && code_of_row(v->row) != l.code);
        if (!wrong) continue;
        if (!headed) std::printf("\n%s, misses and false flags of the judge alone:\n", heading.c_str());
        headed = true;
        if (l.code == "NONE")
          std::printf("  FALSE %-12s %s  [%s]\n", code_of_row(v->row).c_str(), l.text.c_str(),
                      v->evidence.empty() ? "" : v->evidence.front().c_str());
        else if (!v)
          std::printf("  MISS  %-12s %s\n", l.code.c_str(), l.text.c_str());
        else
          std::printf("  OTHER %-12s as %-12s %s\n", l.code.c_str(), code_of_row(v->row).c_str(), l.text.c_str());
      }
    };
    for (std::size_t p = 0; p < parts.size(); ++p) {
      if (parts[p].kind == Part::All) list("fitted parts", p);
      if (parts[p].kind == Part::HeldOut) list(parts[p].name + " (never fitted)", p);
    }
  }
  return 0;
}
