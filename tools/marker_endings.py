"""Finds what the English rules do with a stem cut before the marker "#":
restore an e (judg# -> judge), keep it (develop# -> develop) or undo a
doubled consonant (stopp# -> stop), by the last letters of the stem.

  /usr/bin/python3 tools/marker_endings.py [GROUPS]

Reads the word/inflection pairs of a groups file (tables/english.groups by
default): each -ed, -ing, -est form, and each -es form after s, o or z,
with the stem in front of its ending tells which of the three its word
needs. A decision list over the stems' last letters (up to four; an ending
listed only where at least three stems differ from the ending one letter
shorter) is printed as the three lists tools/english_rules.py holds, with
its accuracy on the stems, and on one half of them when learnt from the
other half alone (how well the lists carry over to words they never saw).
"""
import collections
import os
import random
import re
import sys

LONGEST = 4
SUPPORT = 2
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def stems(groups_file):
    """stem -> Counter of what its words need: E, 0 or D."""
    pairs = []
    with open(groups_file, encoding="utf-8") as f:
        for line in f:
            if line[0] in "#~":
                continue
            for part in line.split(","):
                words = part.split()
                pairs += [(words[0], form) for form in words[1:]]
    need = collections.defaultdict(collections.Counter)
    for word, form in pairs:
        for ending in ("ing", "ed", "est", "es"):
            if not form.endswith(ending):
                continue
            stem = form[:-len(ending)]
            if ending == "es" and not stem.endswith(("s", "o", "z")):
                continue
            if stem.endswith("i") and ending != "ing":
                continue  # -ied, -iest: the rules make a y of them
            if word == stem + "e":
                need[stem]["E"] += 1
            elif word == stem:
                need[stem]["0"] += 1
            elif len(stem) > 2 and stem[-1] == stem[-2] and word == stem[:-1] and ending != "es":
                need[stem]["D"] += 1
            break
    return need


def learn(need):
    """ending -> E, 0 or D: the decision list."""
    counts = collections.defaultdict(collections.Counter)
    for stem, what in need.items():
        choice = what.most_common(1)[0][0]
        for k in range(min(LONGEST, len(stem)) + 1):
            counts[stem[len(stem) - k:]][choice] += 1
    listed = {}

    def visit(ending, above):
        choice = counts[ending].most_common(1)[0][0]
        if ending == "" or (choice != above and sum(counts[ending].values()) >= SUPPORT):
            listed[ending] = above = choice
        if len(ending) < LONGEST:
            for c in LETTERS:
                if c + ending in counts:
                    visit(c + ending, above)

    visit("", None)
    return listed


def decide(listed, stem):
    for k in range(min(LONGEST, len(stem)), -1, -1):
        if stem[len(stem) - k:] in listed:
            return listed[stem[len(stem) - k:]]


def accuracy(listed, need):
    right = sum(what[decide(listed, stem)] for stem, what in need.items())
    return right / sum(sum(what.values()) for what in need.values())


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    need = stems(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tables", "english.groups"))
    listed = learn(need)
    keys = sorted(need)
    random.Random(1).shuffle(keys)
    half = set(keys[: len(keys) // 2])
    held_out = accuracy(learn({s: need[s] for s in half}), {s: w for s, w in need.items() if s not in half})
    print("# %d stems, %d endings listed; right on %.1f %% of the forms, %.1f %% of the forms of "
          "stems not learnt from" % (len(need), len(listed), 100 * accuracy(listed, need), 100 * held_out))
    for name, choice in (("RESTORE_E", "E"), ("KEEP", "0"), ("UNDOUBLE", "D")):
        endings = sorted((e for e, c in listed.items() if c == choice), key=lambda e: (-len(e), e))
        print("%s = %r" % (name, endings))


if __name__ == "__main__":
    main()
