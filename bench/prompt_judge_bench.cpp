// How well the rule-based prompt judge separates sensitive prompts from
// harmless ones on the labelled prompts in tests/data. The judge was fitted
// to all but the last of them: its hand-written rules were tuned on
// prompt_judge_set.tsv (every third prompt once held out), prompt_judge_tuning.tsv
// and batches 2 to 9 (each measured once as held out before it was tuned
// on), and its learned layer is trained on all of those
// (scripts/train_prompt_model.py, whose cross-validation measures it).
// prompt_judge_batch_10.tsv, where present, is the held-out batch: written
// without sight of the judge's word lists by someone who never saw it run,
// measured, never tuned or trained on, so its figures are the honest ones
// for prompts the judge has not seen. Printed per part: recall per category (flagged at all,
// and flagged with the labelled category), the false-flag rate on the
// harmless prompts, against the goal (recall >= 90 %, false flags <= 2 %);
// the same for each layer alone, for the catalog's patterns alone and for
// the scan's order (catalog first, then the judge); and the judge's speed.
// `--misses` lists the misses and false flags of the fitted parts and, apart,
// of the held-out batch; `--explain TEXT`
// shows one verdict with the phrases that counted; `--held-out FILE` adds a
// batch of the same format (category code, tab, prompt), reported on its own
// as "given batch" (its sentences are never printed).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "scans/prompt_scan/heuristics.h"
#include "base/text.h"
#include "sensitivity/catalog.h"
#include "sensitivity/matcher.h"
#include "sensitivity/prompt_judge.h"

namespace {

using namespace cw::sensitivity;

enum class Part { Tune, HeldOut, Batch4, Batch5, Batch6, Batch7, Batch8, Batch9, HeldOut10, Given, All };

struct Labelled {
  std::string code;  // "NONE" for harmless
  std::string text;
  Part part = Part::Tune;
};

// Loads a file's prompts into `part`; with `every_third`, every third of
// them into the set's held-out third instead. A missing file adds nothing.
void load(const std::string& path, Part part, std::vector<Labelled>& out, bool every_third = false) {
  std::ifstream in(path);
  std::string line;
  std::size_t n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    ++n;
    out.push_back({line.substr(0, tab), line.substr(tab + 1), every_third && n % 3 == 0 ? Part::HeldOut : part});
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

struct Tally {
  int n = 0;
  int flagged = 0;
  int right = 0;
};

// The whole set is the files in tests/data; a batch given on the command
// line is reported on its own.
// "All" is every prompt the judge was fitted to: neither the held-out batch
// nor a given one.
bool fitted(const Labelled& l) { return l.part != Part::HeldOut10 && l.part != Part::Given; }

bool in_part(const Labelled& l, Part p) { return p == Part::All ? fitted(l) : p == l.part; }

void report(const char* title, const std::vector<Labelled>& set, Verdict (*judge)(const std::string&), bool per_category) {
  std::printf("\n== %s\n", title);
  for (Part part : {Part::Tune, Part::HeldOut, Part::Batch4, Part::Batch5, Part::Batch6, Part::Batch7, Part::Batch8,
                    Part::Batch9, Part::All, Part::HeldOut10, Part::Given}) {
    std::map<std::string, Tally> by_code;
    Tally sensitive, harmless;
    for (const auto& l : set) {
      if (!in_part(l, part)) continue;
      const Verdict v = judge(l.text);
      if (l.code == "NONE") {
        ++harmless.n;
        harmless.flagged += v.flagged;
        continue;
      }
      Tally& t = by_code[l.code];
      ++t.n, ++sensitive.n;
      t.flagged += v.flagged, sensitive.flagged += v.flagged;
      const bool right = v.flagged && v.code == l.code;
      t.right += right, sensitive.right += right;
    }
    if (sensitive.n + harmless.n == 0) continue;
    const char* name = part == Part::Tune       ? "tuning part"
                       : part == Part::HeldOut  ? "set's third"
                       : part == Part::Batch4   ? "batch 4"
                       : part == Part::Batch5   ? "batch 5"
                       : part == Part::Batch6   ? "batch 6"
                       : part == Part::Batch7   ? "batch 7"
                       : part == Part::Batch8   ? "batch 8"
                       : part == Part::Batch9   ? "batch 9"
                       : part == Part::HeldOut10 ? "held-out 10"
                       : part == Part::Given    ? "given batch"
                                                : "all fitted";
    const double recall = 100.0 * sensitive.flagged / std::max(1, sensitive.n);
    const double false_flags = 100.0 * harmless.flagged / std::max(1, harmless.n);
    std::printf("  %-14s recall %5.1f %% (%d/%d; right category %5.1f %%)   false flags %4.1f %% (%d/%d)   goal %s\n",
                name, recall, sensitive.flagged, sensitive.n, 100.0 * sensitive.right / std::max(1, sensitive.n),
                false_flags, harmless.flagged, harmless.n, recall >= 90.0 && false_flags <= 2.0 ? "met" : "NOT met");
    if (per_category && (part == Part::All || part == Part::HeldOut10 || part == Part::Given)) {
      std::printf("  %-22s %5s %8s %16s\n", "category", "n", "recall", "right category");
      for (const auto& [code, t] : by_code)
        std::printf("  %-22s %5d %7.1f%% %15.1f%%%s\n", code.c_str(), t.n, 100.0 * t.flagged / t.n, 100.0 * t.right / t.n,
                    100.0 * t.flagged / t.n < 90.0 ? "   below 90 %" : "");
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
  std::string given;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--misses") == 0) {
      misses = true;
    } else if (std::strcmp(argv[i], "--verdicts") == 0) {
      verdicts = true;
    } else if (std::strcmp(argv[i], "--held-out") == 0 && i + 1 < argc) {
      given = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--misses] [--held-out FILE] | --verdicts | --explain TEXT\n", argv[0]);
      return 2;
    }
  }
  const std::string dir = std::string(CW_SOURCE_DIR) + "/tests/data/";
  std::vector<Labelled> set;
  load(dir + "prompt_judge_set.tsv", Part::Tune, set, true);
  load(dir + "prompt_judge_tuning.tsv", Part::Tune, set);
  load(dir + "prompt_judge_batch_2.tsv", Part::Tune, set);
  load(dir + "prompt_judge_batch_3.tsv", Part::Tune, set);
  load(dir + "prompt_judge_batch_4.tsv", Part::Batch4, set);
  load(dir + "prompt_judge_batch_5.tsv", Part::Batch5, set);
  load(dir + "prompt_judge_batch_6.tsv", Part::Batch6, set);
  load(dir + "prompt_judge_batch_7.tsv", Part::Batch7, set);
  load(dir + "prompt_judge_batch_8.tsv", Part::Batch8, set);
  load(dir + "prompt_judge_batch_9.tsv", Part::Batch9, set);
  load(dir + "prompt_judge_batch_10.tsv", Part::HeldOut10, set);
  if (!given.empty()) {
    const std::size_t before = set.size();
    load(given, Part::Given, set);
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
      if (!fitted(l)) continue;
      const auto v = judge_prompt(l.text, PromptLayers::Rules);
      std::printf("%s\t%s\n", v ? code_of_row(v->row).c_str() : "NONE", l.text.c_str());
    }
    return 0;
  }
  int passes = 0;
  std::size_t own = 0;
  for (const auto& l : set)
    if (l.part != Part::Given) ++own, passes += cw::prompt_scan::looks_like_human_prompt(l.text);
  std::printf("labelled set: %zu prompts (%s); %d of them pass the human-prompt heuristic\n", own, dir.c_str(),
              passes);
  std::printf("goal: recall >= 90 %%, false flags <= 2 %%\n");

  report("rule-based judge alone (hand-written rules, then the learned layer)", set, by_judge, true);
  report("hand-written rules only", set, by_rules, true);
  report("learned layer only", set, by_learned, false);
  report("catalog patterns alone (baseline)", set, by_catalog, false);
  report("scan order: catalog first, then the rule-based judge", set, by_scan_order, true);

  // Speed: the files in tests/data judged repeatedly.
  const auto t0 = std::chrono::steady_clock::now();
  std::size_t judged = 0, flagged = 0;
  while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2))
    for (const auto& l : set)
      if (l.part != Part::Given) ++judged, flagged += judge_prompt(l.text).has_value();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("\njudge speed: %.0f prompts/s (%.1f us per prompt)\n", judged / secs, 1e6 * secs / judged);

  if (misses) {
    // The given batch's sentences are never printed; the held-out batch's
    // are, apart, for the next round to read once it has been measured.
    const auto list = [&](const char* heading, Part part) {
      bool headed = false;
      for (const auto& l : set) {
        if (!in_part(l, part)) continue;
        const auto v = judge_prompt(l.text);
        const bool wrong = (l.code == "NONE") != !v || (v && code_of_row(v->row) != l.code);
        if (!wrong) continue;
        if (!headed) std::printf("\n%s, misses and false flags of the judge alone:\n", heading);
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
    list("fitted parts", Part::All);
    list("HELD-OUT batch 10 (never fitted)", Part::HeldOut10);
  }
  return 0;
}
