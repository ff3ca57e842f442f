#!/usr/bin/env python3
"""Trains the prompt judge's learned layer and measures it by cross-validation.

A multinomial logistic regression (one class per catalog category plus NONE)
over features that carry beyond the sentences it was trained on:
  w:STEM        the English Snowball stem of a word
  p:STEM STEM   two stems in a row
  h:SYNSET      a WordNet synset that is the word's main noun or verb sense
                or one of its hypernym ancestors ("tinnitus" and "earache"
                share "symptom"), shown as the synset's first lemma
  f:writer      a word about the writer (i, my, we, ...)

Everything is deterministic and uses the standard library only: the stemmer
is the system's libstemmer (the same the judge links), WordNet the installed
wordnet-base files.

Usage:
  python3 scripts/train_prompt_model.py --cv VERDICTS
      5-fold cross-validation over every fitted labelled prompt (the files
      tests/data/prompt_judge_parts.tsv marks fitted)
      (fixed folds: the n-th data line goes to fold n % 5); the threshold on
      P(sensitive) is chosen inside the training folds on scores with each
      labelled file left out in turn. VERDICTS is the rule-based layer's verdict for every
      prompt (`prompt_judge_bench --verdicts`), so that the rules alone, the
      learned layer alone and the combination (rules first, then the learned
      layer) are all measured.
  python3 scripts/train_prompt_model.py --write VERDICTS [--out FILE]
      trains on everything, chooses the threshold on scores with each labelled
      file left out in turn, and writes the weights to
      src/sensitivity/prompt_model_weights.tsv (or FILE). The build turns
      them into C++ together with the WordNet ancestors of the stems
      (scripts/gen_prompt_model_data.py); `make test` checks that training
      again gives the committed file byte for byte.
"""
import ctypes
import math
import os
import random
import re
import sys

import wordnet_files

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data")
WEIGHTS = os.path.join(ROOT, "src", "sensitivity", "prompt_model_weights.tsv")


def fitted_files():
    """The labelled files tests/data/prompt_judge_parts.tsv marks fitted, in
    its order; a held-out batch measures the judge on prompts it was never
    fitted to and is never trained on."""
    out = []
    with open(os.path.join(DATA, "prompt_judge_parts.tsv"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(fields) != 3:
                continue
            if fields[2] != "held-out":
                out.append(fields[0])
    return out


# The last file is the newest fitted batch, reported apart by --cv.
FILES = fitted_files()
FOLDS = 5
STACKED = "--stacked" in sys.argv
if STACKED:
    sys.argv.remove("--stacked")

EPOCHS = 8
RATE = 0.3
# Function words ("was", "i was") stay features: leaving them out, or raising
# MIN_COUNT to 3, lowered cross-validated recall and raised false flags.
MIN_COUNT = 2          # a feature must occur in this many training prompts
# The learned layer's own false flags (harmless prompts it flags where the
# rules flag nothing), scored with each labelled file left out in turn: a
# file is one writer's batch, so this is how the layer meets a new writer.
# The rules' flags are not counted against it: on the prompts they were
# tuned on they flag almost none, which says nothing of fresh text, where
# they have flagged 1-3 %. The layer gets about a third of the 2 % goal.
LEARNED_FALSE_FLAGS = 0.007
PRUNE = 0.1            # features whose weights are all smaller are left out of the data file
MAX_SPREAD = 500       # a WordNet sense that is an ancestor of more stems is no feature

WRITER = {"i", "me", "my", "mine", "myself", "we", "our", "us", "ours", "ourselves"}
CONTRACTIONS = {
    "i'm": "i am", "im": "i am", "i've": "i have", "ive": "i have", "i'd": "i would", "i'll": "i will",
    "can't": "can not", "cant": "can not", "cannot": "can not", "won't": "will not", "wont": "will not",
    "don't": "do not", "dont": "do not", "doesn't": "does not", "doesnt": "does not", "didn't": "did not",
    "didnt": "did not", "isn't": "is not", "isnt": "is not", "wasn't": "was not", "haven't": "have not",
    "hasn't": "has not", "wouldn't": "would not", "couldn't": "could not", "shouldn't": "should not",
    "aren't": "are not", "weren't": "were not", "you're": "you are", "we're": "we are",
    "they're": "they are", "it's": "it is",
}


class Stemmer:
    def __init__(self):
        lib = ctypes.CDLL("libstemmer.so.0d")
        lib.sb_stemmer_new.restype = ctypes.c_void_p
        lib.sb_stemmer_new.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        lib.sb_stemmer_stem.restype = ctypes.POINTER(ctypes.c_ubyte)
        lib.sb_stemmer_stem.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.sb_stemmer_length.restype = ctypes.c_int
        lib.sb_stemmer_length.argtypes = [ctypes.c_void_p]
        self.lib, self.s, self.cache = lib, lib.sb_stemmer_new(b"english", b"UTF_8"), {}

    def __call__(self, word):
        if word not in self.cache:
            b = word.encode("utf-8")
            out = self.lib.sb_stemmer_stem(self.s, b, len(b))
            n = self.lib.sb_stemmer_length(self.s)
            self.cache[word] = bytes(out[:n]).decode("utf-8", "replace")
        return self.cache[word]


stem = Stemmer()


WORD_RE = re.compile(r"[a-z0-9'\x80-\U0010ffff]+")


def tokens(text):
    """The judge's tokeniser: lower case, words of letters, digits and
    apostrophes, contractions spelt out, a trailing 's dropped."""
    text = text.lower().replace("\u2019", "'").replace("\u2018", "'")
    out = []
    found = list(WORD_RE.finditer(text))
    k = 0
    while k < len(found):
        word, end = found[k].group().strip("'"), found[k].end()
        k += 1
        if not word:
            continue
        # "non-alcoholic", "non alcoholic" and "alcohol-free" are one word.
        if (word == "non" and k < len(found) and found[k].start() == end + 1 and text[end] in " -"
                and "a" <= text[end + 1] <= "z"):
            word, end = "non" + found[k].group().strip("'"), found[k].end()
            k += 1
        if text[end:end + 5] == "-free" and not WORD_RE.match(text[end + 5:end + 6]):
            word += "free"
            end += 5
            k += 1
        if word in CONTRACTIONS:
            out.extend(CONTRACTIONS[word].split())
            continue
        if word.endswith("'s"):
            word = word[:-2]
        elif word.endswith("n't"):
            out.extend([word[:-3], "not"] if word[:-3] else ["not"])
            continue
        if word:
            out.append(word)
    return out[:400]


def load_wordnet():
    """stem -> names of the main noun and verb senses of the words with that
    stem and of all their hypernym ancestors."""
    wordnet_files.require()
    hypernyms, name = {}, {}
    for pos, fname in (("n", "noun"), ("v", "verb")):
        for offset, _, words, pointers, _ in wordnet_files.synsets(fname):
            key = (offset, pos)
            hypernyms[key] = [(o, pos) for sym, o, _, _ in pointers if sym in ("@", "@i")]
            name[key] = words[0].lower() + "." + pos
    ancestors = {}

    def up(key):
        if key not in ancestors:
            ancestors[key] = set()  # breaks cycles, if any
            seen = {name[key]}
            for h in hypernyms.get(key, []):
                seen |= up(h)
            ancestors[key] = seen
        return ancestors[key]

    by_stem = {}
    for pos, fname in (("n", "noun"), ("v", "verb")):
        for lemma, _, offsets in wordnet_files.index_entries(fname):
            if not re.fullmatch(r"[a-z]+", lemma) or not offsets:
                continue
            by_stem.setdefault(stem(lemma), set()).update(up((offsets[0], pos)))
    # Senses so general that they cover most words ("entity", "act") say
    # nothing and would fill the data file.
    spread = {}
    for names in by_stem.values():
        for n in names:
            spread[n] = spread.get(n, 0) + 1
    return {s: {n for n in names if spread[n] <= MAX_SPREAD} for s, names in by_stem.items()}


def file_of_rows():
    out = []
    for fname in FILES:
        with open(os.path.join(DATA, fname), encoding="utf-8", errors="replace") as f:
            out += [fname for line in f if line.strip() and not line.startswith("#") and "\t" in line]
    return out


def load_data():
    rows = []
    for fname in FILES:
        with open(os.path.join(DATA, fname), encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.rstrip("\n")
                if not line or line.startswith("#") or "\t" not in line:
                    continue
                code, text = line.split("\t", 1)
                rows.append((code, text))
    return rows


def features(text, wordnet, rule=None):
    toks = tokens(text)
    stems = [stem(t) for t in toks]
    out = {"f:bias"}
    if any(t in WRITER for t in toks):
        out.add("f:writer")
    for s in stems:
        out.add("w:" + s)
        for h in wordnet.get(s, ()):
            out.add("h:" + h)
    for a, b in zip(stems, stems[1:]):
        out.add("p:" + a + " " + b)
    if rule is not None and rule != "NONE":
        out.add("r:flagged")
        out.add("r:" + rule)
    return out


def train(samples, classes):
    """samples: (feature set, class index). Softmax regression by AdaGrad,
    in a fixed order per epoch (seeded shuffle)."""
    counts = {}
    for feats, _ in samples:
        for f in feats:
            counts[f] = counts.get(f, 0) + 1
    keep = {f for f, n in counts.items() if n >= MIN_COUNT}
    n = len(classes)
    w = {f: [0.0] * n for f in keep}
    g = {f: [1e-8] * n for f in keep}
    rnd = random.Random(18)
    order = list(range(len(samples)))
    for _ in range(EPOCHS):
        rnd.shuffle(order)
        for i in order:
            feats, y = samples[i]
            fs = [f for f in feats if f in w]
            z = [0.0] * n
            for f in fs:
                wf = w[f]
                for c in range(n):
                    z[c] += wf[c]
            m = max(z)
            e = [math.exp(v - m) for v in z]
            tot = sum(e)
            grad = [v / tot for v in e]
            grad[y] -= 1.0
            for f in fs:
                wf, gf = w[f], g[f]
                for c in range(n):
                    d = grad[c]
                    if d > 1e-6 or d < -1e-6:
                        gf[c] += d * d
                        wf[c] -= RATE * d / math.sqrt(gf[c])
    return w


def predict(w, feats, n):
    z = [0.0] * n
    for f in feats:
        wf = w.get(f)
        if wf:
            for c in range(n):
                z[c] += wf[c]
    m = max(z)
    e = [math.exp(v - m) for v in z]
    tot = sum(e)
    return [v / tot for v in e]


def oof_scores(samples, classes, folds):
    """Out-of-fold P(sensitive) and category for each sample index."""
    none = classes.index("NONE")
    out = {}
    for k in range(folds):
        tr = [s for i, s in enumerate(samples) if i % folds != k]
        w = train(tr, classes)
        for i, s in enumerate(samples):
            if i % folds == k:
                p = predict(w, s[0], len(classes))
                best = max((c for c in range(len(classes)) if c != none), key=lambda c: p[c])
                out[i] = (1.0 - p[none], classes[best])
    return out


def oof_scores_by_file(samples, files, classes):
    """Out-of-fold P(sensitive) and category for each sample index, each
    labelled file left out in turn."""
    none = classes.index("NONE")
    out = {}
    for name in sorted(set(files)):
        w = train([s for s, f in zip(samples, files) if f != name], classes)
        for i, s in enumerate(samples):
            if files[i] == name:
                p = predict(w, s[0], len(classes))
                best = max((c for c in range(len(classes)) if c != none), key=lambda c: p[c])
                out[i] = (1.0 - p[none], classes[best])
    return out


def choose_threshold(labels, rules, scores):
    """Lowest threshold at which the learned layer, where the rules flag
    nothing, flags at most LEARNED_FALSE_FLAGS of these harmless prompts."""
    harmless = [i for i, y in enumerate(labels) if y == "NONE"]
    extra = sorted((scores[i][0] for i in harmless if rules[i] == "NONE"), reverse=True)
    allowed = int(LEARNED_FALSE_FLAGS * len(harmless))
    # Flag strictly above the (allowed+1)-th highest harmless score.
    return extra[allowed] + 1e-9 if allowed < len(extra) else 0.0


def tally(labels, verdicts):
    sens = [i for i, y in enumerate(labels) if y != "NONE"]
    harm = [i for i, y in enumerate(labels) if y == "NONE"]
    flagged = sum(1 for i in sens if verdicts[i] != "NONE")
    right = sum(1 for i in sens if verdicts[i] == labels[i])
    ff = sum(1 for i in harm if verdicts[i] != "NONE")
    return (100.0 * flagged / len(sens), 100.0 * right / len(sens), 100.0 * ff / len(harm), flagged, len(sens), ff,
            len(harm))


def load_verdicts(path, rows):
    by_text = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if "\t" in line:
                v, text = line.split("\t", 1)
                by_text[text] = v
    missing = [t for _, t in rows if t not in by_text]
    if missing:
        sys.exit(f"{len(missing)} prompts have no rule-based verdict in {path}; regenerate it")
    return [by_text[t] for _, t in rows]


def main():
    out = WEIGHTS  # --out FILE: where --write puts the weights
    if "--out" in sys.argv[:-1]:
        i = sys.argv.index("--out")
        out = sys.argv[i + 1]
        del sys.argv[i:i + 2]
    if len(sys.argv) != 3 or sys.argv[1] not in ("--cv", "--write"):
        sys.exit(__doc__)
    rows = load_data()
    rules = load_verdicts(sys.argv[2], rows)
    wordnet = load_wordnet()
    classes = sorted({c for c, _ in rows})
    labels = [c for c, _ in rows]
    samples = [(features(t, wordnet), classes.index(c)) for c, t in rows]
    print(f"{len(rows)} labelled prompts, {len(classes) - 1} categories, {len(wordnet)} WordNet stems")

    if sys.argv[1] == "--cv":
        stacked = [(features(t, wordnet, r), classes.index(c)) for (c, t), r in zip(rows, rules)]
        none = classes.index("NONE")
        no_rules = ["NONE"] * len(rows)
        learned_v, either_v, stacked_v = ["NONE"] * len(rows), ["NONE"] * len(rows), ["NONE"] * len(rows)
        fold_of = file_of_rows()
        for k in range(FOLDS):
            tr_idx = [i for i in range(len(rows)) if i % FOLDS != k]
            te_idx = [i for i in range(len(rows)) if i % FOLDS == k]
            tr_labels = [labels[i] for i in tr_idx]
            # A: the learned layer alone, and where the rules flag nothing.
            tr = [samples[i] for i in tr_idx]
            inner = oof_scores_by_file(tr, [fold_of[i] for i in tr_idx], classes)
            t_alone = choose_threshold(tr_labels, no_rules, inner)
            t_either = choose_threshold(tr_labels, [rules[i] for i in tr_idx], inner)
            w = train(tr, classes)
            # B: the rules' verdict as features of the learned layer (with --stacked).
            if STACKED:
                trs = [stacked[i] for i in tr_idx]
                inner_s = oof_scores(trs, classes, 3)
                t_stacked = choose_threshold(tr_labels, no_rules, inner_s)
                ws = train(trs, classes)
            else:
                t_stacked, ws = 1.0, {}
            for i in te_idx:
                p = predict(w, samples[i][0], len(classes))
                best = classes[max((c for c in range(len(classes)) if c != none), key=lambda c: p[c])]
                learned_v[i] = best if 1.0 - p[none] >= t_alone else "NONE"
                learned = best if 1.0 - p[none] >= t_either else "NONE"
                either_v[i] = rules[i] if rules[i] != "NONE" else learned
                p = predict(ws, stacked[i][0], len(classes))
                best = classes[max((c for c in range(len(classes)) if c != none), key=lambda c: p[c])]
                stacked_v[i] = best if 1.0 - p[none] >= t_stacked else "NONE"
            print(f"  fold {k + 1}: thresholds alone {t_alone:.3f}, after the rules {t_either:.3f}, "
                  f"stacked {t_stacked:.3f}", flush=True)
        for name, v in (("rules alone (tuned on most of these prompts: optimistic)", rules),
                        ("learned layer alone", learned_v),
                        ("rules, then learned layer where they flag nothing", either_v),
                        ("learned layer with the rules' verdict as features", stacked_v))[:4 if STACKED else 3]:
            r, rc, ff, a, b, c, d = tally(labels, v)
            print(f"  {name:52s} recall {r:5.1f} % ({a}/{b}; right {rc:5.1f} %)   false flags {ff:4.1f} % ({c}/{d})")
            sub = [i for i in range(len(rows)) if fold_of[i] == FILES[-1]]
            r, rc, ff, a, b, c, d = tally([labels[i] for i in sub], [v[i] for i in sub])
            print(f"  {'  of which ' + FILES[-1]:52s} recall {r:5.1f} % ({a}/{b}; right {rc:5.1f} %)   false flags {ff:4.1f} % ({c}/{d})")
        # The harmless prompts the learned layer alone flags out of fold,
        # for reading what it leans on.
        print("  learned layer alone, out-of-fold false flags:")
        for i, (code, text) in enumerate(rows):
            if code == "NONE" and learned_v[i] != "NONE":
                print(f"    {learned_v[i]:22s} {text}")
        return

    # The shipped form (cross-validation above chose it): the rules first,
    # the learned layer where they flag nothing, at the threshold that keeps
    # its own false flags under LEARNED_FALSE_FLAGS on scores with each file
    # left out.
    scores = oof_scores_by_file(samples, file_of_rows(), classes)
    t = choose_threshold(labels, rules, scores)
    w = train(samples, classes)
    write(w, classes, t, out)


def logit(p):
    p = min(max(p, 1e-9), 1.0 - 1e-9)
    return math.log(p / (1.0 - p))


def weight_text(x):
    """A weight as the data file keeps it: two decimals, no trailing zeros."""
    return f"{x:.2f}".rstrip("0").rstrip(".") if abs(x) >= 0.005 else "0"


def write(w, classes, threshold, out_path):
    """The learned weights, compactly: the classes, the threshold as the
    judge compares it (a log-odds), then one feature a line with its weight
    per class. The build turns it into C++ with the WordNet ancestors
    (scripts/gen_prompt_model_data.py)."""
    kept = {f: v for f, v in w.items() if max(abs(x) for x in v) >= PRUNE}
    names = sorted(kept)
    lines = [
        "# Generated by scripts/train_prompt_model.py --write from tests/data; do not edit.",
        "# The prompt judge's learned layer: its classes, the threshold (log-odds of some",
        "# category against NONE), and one feature a line with its weight per class.",
        "classes\t" + "\t".join(classes),
        f"threshold\t{logit(threshold):.4f}",
    ]
    for f in names:
        if "\t" in f or "\n" in f:
            sys.exit(f"feature {f!r} cannot be written")
        lines.append(f + "\t" + "\t".join(weight_text(x) for x in w[f]))
    tmp = out_path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, out_path)
    print(f"wrote {out_path}: {len(names)} features, threshold {threshold:.4f}")


if __name__ == "__main__":
    main()
