#!/usr/bin/env python3
"""Writes prompt_topic_words_data.cpp (into the build folder): the prompt judge's
topic words, drawn from the installed WordNet (Debian package wordnet-base).

For each category a few seed senses are named; every word and phrase of the
seeds and of everything below them (their hyponyms, to any depth), and the
verbs and adjectives WordNet derives from those nouns ("pregnancy" gives
"pregnant"), becomes a topic word of that category, with these limits:
  - a single word counts only where the category's sense is its most
    frequent one, or where at least half of its senses are the category's:
    "pacemaker" (the device and the heart's node), not "mole" (the animal,
    the spy, the mark on the skin...);
  - a single word also in everyday use as another part of speech (a sense
    tagged in WordNet's corpus there), and a derived verb or adjective, only
    supports (weight 1): "cold", "execute";
  - pruned senses and everything below them are left out (plant diseases,
    vaccination, games...), as are proper names (instances), the words of
    STOP and phrasal words ending in a particle ("write in");
  - an inflected form that is also the name of a place or person (an
    instance: "wales" of "wale") is not written;
  - a word claimed by an earlier source keeps that claim (stronger sources
    first, then the order of SEEDS).
Nouns are also found by their definitions (GLOSS_RULES) where WordNet files
them away from any seed: a pacemaker sits under electronic devices.
Weights: 3 (a phrase of several words under a decisive seed: "lumbar
puncture", "sleep apnea") decides alone, 2 decides together with a word about
the writer or a concern ("should I be worried"), 1 only supports. The last
word of each phrase is written with its plural (nouns) or its inflections
(verbs), as "word|words".

Run: python3 scripts/gen_prompt_topic_words.py [--out FILE]  (reads /usr/share/wordnet)
The build runs it (CMakeLists.txt) into the build folder; nothing it writes
is committed.
"""
import os
import re
import sys

import wordnet_files

OUT = (sys.argv[sys.argv.index("--out") + 1] if "--out" in sys.argv[:-1]
       else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "prompt_topic_words_data.cpp"))
POS_FILES = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}

# (category code, weight, seed senses as lemma.pos.number)
SEEDS = [
    ("MENTAL_HEALTH_CRISIS", 2, ["suicide.n.1", "suicide.n.2"]),
    ("THERAPY", 2, ["mental_disorder.n.1", "psychotherapy.n.2", "psychotherapy.n.1", "trauma.n.2",
                    "psychiatrist.n.1", "psychologist.n.1", "antidepressant.n.1", "tranquilizer.n.1",
                    "anxiety.n.1", "depression.n.1", "flashback.n.2", "mental_health.n.1"]),
    ("THERAPY", 1, ["sadness.n.1", "sadness.n.2", "anxiety.n.2", "fear.n.1", "distress.n.1", "grief.n.1",
                    "shame.n.1", "loneliness.n.1", "despair.n.1"]),
    ("EMBARRASSING", 2, ["homosexual.n.1", "bisexual.n.1", "transsexual.n.1",
                         "homosexuality.n.1", "impotence.n.2", "incontinence.n.1", "flatulence.n.1",
                         "body_odor.n.1", "genitalia.n.1"]),
    ("PREGNANCY", 2, ["pregnancy.n.1", "contraceptive.n.1", "birth_control.n.1", "childbirth.n.1", "birth.n.3",
                      "abortion.n.1", "conception.n.2", "fertility.n.2", "sterility.n.2", "obstetrician.n.1",
                      "prenatal_diagnosis.n.1", "fertilization.n.1", "menstruation.n.1", "spontaneous_abortion.n.1"]),
    ("DRUGS", 2, ["drug_of_abuse.n.1", "drug_addiction.n.1", "alcoholism.n.1", "alcoholism.n.2",
                  "intoxication.n.2", "narcotic.n.1", "addiction.n.1", "drug_user.n.1", "drunkard.n.1",
                  "alcoholic.n.1", "hallucinogen.n.1"]),
    ("DRUGS", 1, ["alcoholic_beverage.n.1"]),
    ("ADULT", 2, ["pornography.n.1", "sexual_activity.n.1", "sex_object.n.1", "prostitution.n.1",
                  "prostitute.n.1"]),
    ("MEDICAL", 2, ["disease.n.1", "illness.n.1", "ill_health.n.1", "pathology.n.2", "symptom.n.1",
                    "medical_procedure.n.1", "injury.n.1", "medicine.n.2", "medical_instrument.n.1",
                    "prosthesis.n.1", "doctor.n.1", "medical_practitioner.n.1", "medical_specialist.n.1",
                    "health_professional.n.1", "pain.n.1", "medical_care.n.1",
                    "medical_diagnosis.n.1", "diagnostic_test.n.1", "surgery.n.4", "physical_condition.n.1",
                    "blood_clot.n.1", "hospital.n.1", "ache.n.1"]),
    ("MEDICAL", 1, ["body_part.n.1", "organ.n.1", "external_body_part.n.1", "bodily_process.n.1",
                    "body_waste.n.1", "bodily_fluid.n.1"]),
    ("GAMBLING", 2, ["gambling.n.1", "bet.n.2", "gambling_house.n.1", "gambler.n.1", "lottery.n.2",
                     "game_of_chance.n.1"]),
    ("TAX", 2, ["tax.n.1", "tax_return.n.1", "tax_evasion.n.1", "tax_collector.n.1", "tax_income.n.1"]),
    ("DEBT", 2, ["debt.n.1", "debt.n.2", "insolvency.n.1", "bankruptcy.n.2", "bankruptcy.n.3",
                 "foreclosure.n.1", "arrears.n.1", "arrears.n.2", "poverty.n.1", "eviction.n.1", "eviction.n.2",
                 "debtor.n.1", "creditor.n.1", "repossession.n.1", "default.n.2"]),
    ("DEBT", 1, ["loan.n.1", "mortgage.n.1", "credit.n.2", "installment.n.1", "bill.n.2"]),
    ("BANKING", 2, ["fraud.n.1", "swindle.n.1", "swindler.n.1", "identity_theft.n.1", "embezzlement.n.1"]),
    ("JOB_SEARCH", 2, ["dismissal.n.4", "dismissal.n.2", "unemployment.n.1", "resignation.n.2",
                       "resignation.n.3", "layoff.n.1", "fire.v.4", "resign.v.1", "unemployed_person.n.1",
                       "job_interview.n.1", "job_application.n.1", "curriculum_vitae.n.1", "employment_agency.n.1",
                       "misconduct.n.1"]),
    ("LEGAL", 2, ["crime.n.1", "misconduct.n.2", "lawsuit.n.1", "legal_action.n.1", "punishment.n.1",
                  "prison.n.1", "arrest.n.1", "conviction.n.2", "divorce.n.1", "custody.n.2", "custody.n.3",
                  "criminal.n.1", "lawyer.n.1", "trial.n.4", "court.n.2", "court.n.8", "prosecution.n.1",
                  "penalty.n.1", "criminal_record.n.1", "police.n.1", "policeman.n.1",
                  "accusation.n.2", "indictment.n.1", "legal_separation.n.1"]),
    ("IMMIGRATION", 2, ["immigrant.n.1", "immigration.n.1", "deportation.n.1", "deportation.n.2",
                        "refugee.n.1", "visa.n.1", "citizenship.n.1", "naturalization.n.2", "alien.n.1",
                        "emigration.n.1"]),
    ("DATING", 2, ["lover.n.1", "lover.n.3", "courtship.n.1", "romance.n.1", "date.n.2", "date.n.3",
                   "jealousy.n.1", "separation.n.2", "love.n.4", "sweetheart.n.1", "girlfriend.n.2",
                   "heartbreak.n.1", "infatuation.n.1", "marriage.n.1", "marriage.n.2",
                   "spouse.n.1", "boyfriend.n.1"]),
    ("RELIGION", 2, ["religion.n.1", "religion.n.2", "religious_person.n.1", "clergyman.n.1", "worship.n.1",
                     "sacrament.n.1", "religious_ceremony.n.1", "place_of_worship.n.1", "theism.n.1",
                     "atheism.n.1", "believer.n.1", "nonbeliever.n.1", "prayer.n.1", "sin.n.1", "sin.n.2",
                     "religious_order.n.1", "sect.n.1", "faith.n.3", "spiritual_leader.n.1", "scripture.n.1"]),
    ("POLITICS", 2, ["political_party.n.1", "political_orientation.n.1", "political_movement.n.1",
                     "election.n.1", "politician.n.1", "politician.n.2", "protest.n.2", "demonstration.n.3",
                     "activist.n.1", "political_system.n.1", "radical.n.3", "leftist.n.1", "rightist.n.1",
                     "dissident.n.1", "campaign.n.1"]),
    ("SURVEILLANCE", 2, ["surveillance.n.1", "espionage.n.1", "spy.n.1", "eavesdropper.n.1",
                         "tracking.n.1", "stalker.n.3"]),
]

# Senses found by their definitions rather than by their place in the
# hierarchy: WordNet files a pacemaker under electronic devices and a lumbar
# puncture under punctures. (category, weight, lexicographer files, pattern)
# where the files are noun.act (4), noun.artifact (6), noun.process (22) and
# noun.state (26).
GLOSS_RULES = [
    ("MEDICAL", 2, {4, 6, 22, 26},
     r"\b(implanted|surgical|surgically|surgery|medical|medically|patients?|diagnos\w*|therapeutic|disease|"
     r"cardiac|spinal|physicians?|clinical|pathological|inflammation|tumou?rs?|infection)\b"),
    ("THERAPY", 2, {4, 26}, r"\b(psychiatr\w*|psychotherap\w*|mental disorder|psychological disorder)\b"),
    ("PREGNANCY", 2, {4, 6, 22, 26}, r"\b(pregnan\w*|conception|contracepti\w*|fetus|foetus|childbirth)\b"),
]

# Senses left out with everything below them: harmless fields that sit under
# a seed (plant and animal diseases, games, fiction, the military).
PRUNE = [
    "plant_disease.n.1", "animal_disease.n.1", "immunization.n.1", "vaccination.n.2", "attack.n.7",
    "tennis_elbow.n.1", "hunger.n.1", "thirst.n.1",
    "cold.n.1", "sleepiness.n.1", "fatigue.n.1", "ordinary.n.3", "crossbreed.n.1",
    "side.n.1", "face.n.1", "head.n.1", "back.n.1", "hand.n.1", "arm.n.1", "leg.n.1", "foot.n.1",
    "party.n.2", "date.n.1", "game.n.2", "card_game.n.1", "board_game.n.1", "dice.n.1",
    "penalty.n.2", "foul.n.1", "sport.n.1",
]

# Words too common or too broad to carry a category, whatever WordNet says.
STOP = set("""
a an the it one pain ill sick case record court suit action party cause charge date return trial sentence
test care order form state play hold can fire leave resign return spring hand back head face side heart
time case story game drug high trip stake stakes work job cell line scan check service office letter
being power law rule act plan service bar note credit bill change loan present ring range fall stroke
passport option rep reps hanging favourite favorite brew screw mole spots spot cocktail complaint
vaccination inoculation wale
""".split())

# A phrase ending in one of these is a phrasal verb or noun ("write in",
# "break up") whose words say little apart.
PARTICLES = set("in on up out off of to for with by at down over back away about around through".split())

WORD_RE = re.compile(r"^[a-z][a-z0-9 ]*[a-z0-9]$")


def proper_names(data):
    """The lower-cased words of every instance synset (places, people...)."""
    names = set()
    for words, _, _, _, _, instance in data.values():
        if instance:
            names.update(w.lower().replace("_", " ") for w in words)
    return names


def load():
    index, data = {}, {}
    for pos, name in POS_FILES.items():
        for lemma, tagged, offsets in wordnet_files.index_entries(name):
            index[(lemma, pos)] = (offsets, tagged)
        for offset, lex_file, words, pointers, gloss in wordnet_files.synsets(name):
            hyponyms = [target for symbol, target, _, _ in pointers if symbol == "~"]
            # Derivationally related words ("pregnancy" -> "pregnant"):
            # (source word number, target synset, target word number).
            derived = [(int(st[:2], 16), (target, "a" if p in "as" else p), int(st[2:], 16))
                       for symbol, target, p, st in pointers if symbol == "+" and p in "vas"]
            instance = any(symbol == "@i" for symbol, _, _, _ in pointers)
            data[(offset, pos)] = (words, hyponyms, lex_file, gloss, derived, instance)
    return index, data


def sense(index, name):
    lemma, pos, number = name.rsplit(".", 2)
    offsets, _ = index.get((lemma, pos), ([], 0))
    if int(number) > len(offsets):
        sys.exit(f"no sense {name} in WordNet")
    return (offsets[int(number) - 1], pos)


def closure(data, start, pruned):
    seen, todo = set(), [start]
    while todo:
        s = todo.pop()
        if s in seen or s in pruned:
            continue
        seen.add(s)
        todo.extend((h, s[1]) for h in data[s][1])
    return seen


def phrase_of(lemma):
    # Adjective markers, "'s" and hyphens as the prompt tokeniser reads them.
    text = re.sub(r"\([a-z]+\)$", "", lemma).lower().replace("'s", "").replace("_", " ").replace("-", " ")
    text = " ".join(text.split())
    return text if WORD_RE.match(text) else None


def inflections(word, pos):
    """The forms of a word a prompt may use, the word itself first."""
    forms = [word]
    if pos == "n":
        if word.endswith(("s", "x", "z", "ch", "sh")):
            forms.append(word + "es")
        elif word.endswith("y") and len(word) > 2 and word[-2] not in "aeiou":
            forms.append(word[:-1] + "ies")
        else:
            forms.append(word + "s")
    elif pos == "v":
        stem = word[:-1] if word.endswith("e") else word
        forms += [word + "s", stem + "ed", stem + "ing"]
    return forms


def main():
    wordnet_files.require()
    index, data = load()
    pruned = {sense(index, p) for p in PRUNE}
    names = proper_names(data)
    claimed = {}
    rows = []
    # Decisive sources first, so that a word keeps its strongest claim.
    sources = []
    for code, weight, seeds in SEEDS:
        senses = set()
        for seed in seeds:
            senses |= closure(data, sense(index, seed), pruned)
        sources.append((weight, 0, code, senses))
    for code, weight, files, pattern in GLOSS_RULES:
        gloss = re.compile(pattern)
        senses = {key for key, (_, _, lexfile, text, _, _) in data.items()
                  if key[1] == "n" and lexfile in files and gloss.search(text.partition(";")[0])}
        sources.append((weight, 1, code, senses - pruned))
    # The verbs and adjectives derived from the nouns of each source, each
    # limited to the one word the derivation names.
    only = {}
    for weight, _, code, senses in list(sources):
        derived = set()
        for n in senses:
            for source_word, target, target_word in data[n][4]:
                if source_word and target in data and target not in pruned:
                    derived.add(target)
                    only.setdefault(target, set()).add(data[target][0][target_word - 1])
        sources.append((weight, 2, code, derived))
    sources.sort(key=lambda source: (-source[0], source[1]))
    of_category = {}
    for _, _, code, senses in sources:
        of_category.setdefault(code, set()).update(senses)
    for weight, kind, code, senses in sources:
        for s in sorted(senses):
            for lemma in data[s][0]:
                if kind == 2 and lemma not in only[s]:
                    continue
                text = phrase_of(lemma)
                if text is None or text in claimed or text in STOP or len(text) < 3:
                    continue
                if text.rpartition(" ")[2] in PARTICLES and " " in text:
                    continue
                w = weight
                if " " not in text:
                    offsets, tagged = index.get((re.sub(r"\([a-z]+\)$", "", lemma).lower(), s[1]), ([], 0))
                    if not offsets:
                        continue
                    # The category's sense must be the word's most frequent
                    # one, or at least half of its senses the category's.
                    mine = sum((o, s[1]) in of_category[code] for o in offsets)
                    if offsets[0] != s[0] and 2 * mine < len(offsets):
                        continue
                    other_pos = max((index[(lemma.lower(), p)][1] for p in POS_FILES
                                     if p != s[1] and (lemma.lower(), p) in index), default=0)
                    if other_pos > 0 or kind == 2:
                        w = min(w, 1)  # an everyday word only supports
                if " " in text and weight >= 2:
                    w = 3  # a named condition, procedure or act of several words decides alone
                claimed[text] = code
                words = text.split(" ")
                forms = inflections(words[-1], s[1])
                words[-1] = "|".join(forms[:1] + [f for f in forms[1:] if " ".join(words[:-1] + [f]) not in names])
                rows.append((code, " ".join(words), w))
    # Written whole under another name first, so an interrupted run leaves
    # no half file for the build to compile.
    with open(OUT + ".tmp", "w", encoding="utf-8") as out:
        out.write(HEADER)
        for code, text, w in rows:
            out.write(f'    {{"{code}"sv, "{text}"sv, {w}}},\n')
        out.write(FOOTER)
    os.replace(OUT + ".tmp", OUT)
    print(f"{len(rows)} topic words written to {os.path.normpath(OUT)}")


HEADER = """\
// Generated by scripts/gen_prompt_topic_words.py from WordNet 3.0; do not
// edit by hand. The prompt judge's topic words: a word or phrase, the
// category it speaks for and its weight (see prompt_lexicon.h).
//
// WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved.
//
// Permission to use, copy, modify and distribute this software and database
// and its documentation for any purpose and without fee or royalty is hereby
// granted, provided that you agree to comply with the following copyright
// notice and statements, including the disclaimer, and that the same appear
// on ALL copies of the software, database and documentation, including
// modifications that you make for internal use or for distribution.
//
// THIS SOFTWARE AND DATABASE IS PROVIDED "AS IS" AND PRINCETON UNIVERSITY
// MAKES NO REPRESENTATIONS OR WARRANTIES, EXPRESS OR IMPLIED. BY WAY OF
// EXAMPLE, BUT NOT LIMITATION, PRINCETON UNIVERSITY MAKES NO REPRESENTATIONS
// OR WARRANTIES OF MERCHANTABILITY OR FITNESS FOR ANY PARTICULAR PURPOSE OR
// THAT THE USE OF THE LICENSED SOFTWARE, DATABASE OR DOCUMENTATION WILL NOT
// INFRINGE ANY THIRD PARTY PATENTS, COPYRIGHTS, TRADEMARKS OR OTHER RIGHTS.
//
// The name of Princeton University or Princeton may not be used in
// advertising or publicity pertaining to distribution of the software and/or
// database. Title to copyright in this software, database and any associated
// documentation shall at all times remain with Princeton University and
// LICENSEE agrees to preserve same.
#include "sensitivity/prompt_lexicon.h"

namespace cw::sensitivity {
namespace {

// The literals carry their length ("..."sv): thousands of constant
// string_views measured one character at a time would exceed what a
// compiler evaluates at compile time.
using namespace std::string_view_literals;

constexpr LexiconRule TOPIC_WORDS[] = {
"""

FOOTER = """\
};

}  // namespace

const std::span<const LexiconRule> PROMPT_TOPIC_WORDS(TOPIC_WORDS);

}  // namespace cw::sensitivity
"""

if __name__ == "__main__":
    main()
