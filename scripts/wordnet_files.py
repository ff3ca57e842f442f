"""Reads the installed WordNet database files (Debian's wordnet-base) for the
prompt judge's generators. Lines are parsed as the database format sets
them; nothing is interpreted beyond splitting fields."""
import os
import sys

WN = "/usr/share/wordnet"


def require():
    if not os.path.isdir(WN):
        sys.exit(f"{WN} is missing: install wordnet-base (bash scripts/setup)")


def index_entries(file_pos):
    """Yields (lemma, tagged sense count, synset offsets in sense order) for
    each line of index.<file_pos> ("noun", "verb", "adj", "adv")."""
    with open(f"{WN}/index.{file_pos}", encoding="latin-1") as f:
        for line in f:
            if line.startswith(" "):
                continue
            fields = line.split()
            pointer_count = int(fields[3])
            yield fields[0], int(fields[4 + pointer_count + 1]), fields[4 + pointer_count + 2:]


def synsets(file_pos):
    """Yields (offset, lexicographer file number, words, pointers, gloss) for
    each synset of data.<file_pos>; a pointer is (symbol, target offset,
    target part of speech, source/target word numbers)."""
    with open(f"{WN}/data.{file_pos}", encoding="latin-1") as f:
        for line in f:
            if line.startswith(" "):
                continue
            head, _, gloss = line.partition("|")
            fields = head.split()
            word_count = int(fields[3], 16)
            words = [fields[4 + 2 * i] for i in range(word_count)]
            k = 4 + 2 * word_count
            pointer_count = int(fields[k])
            pointers = [tuple(fields[k + 1 + 4 * i:k + 5 + 4 * i]) for i in range(pointer_count)]
            yield fields[0], int(fields[1]), words, pointers, gloss.strip()
