"""Finds what the English rules do with a stem cut before the marker "#":
restore an e (judg# -> judge), keep it (develop# -> develop) or undo a
doubled consonant (stopp# -> stop), by the last letters of the stem; and
where -est and -er make a comparative (fastest, larger) rather than a word
of their own (honest, number).

  /usr/bin/python3 tools/marker_endings.py [GROUPS]

Reads the word/inflection pairs of a groups file (tables/english.groups by
default): each -ed, -ing, -est form, and each -es form after s, o or z,
with the stem in front of its ending tells which of the three its word
needs. A decision list over the stems' last letters (up to four; an ending
listed only where at least three stems differ from the ending one letter
shorter) is printed as the three lists tools/english_rules.py holds, with
its accuracy on the stems, and on one half of them when learnt from the
other half alone (how well the lists carry over to words they never saw).
For -est and -er, the words of the groups file that end in them are taken
or kept by a decision list of the same kind.
"""
import collections
import os
import random
import re
import sys

LONGEST = 4
SUPPORT = 2
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def parts(groups_file):
    """Each word of a groups file with its inflections: lists of words."""
    with open(groups_file, encoding="utf-8") as f:
        for line in f:
            if line[0] not in "#~":
                yield from (part.split() for part in line.split(","))


def stems(groups_file):
    """stem -> Counter of what its words need: E, 0 or D."""
    pairs = [(words[0], form) for words in parts(groups_file) for form in words[1:]]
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
            for c in LETTERS + "'":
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


def comparatives(groups_file, ending):
    """stem -> 1 where the word is a comparative or superlative (its group
    file lists it as an inflection of the stem, the stem with an e, with
    one consonant less, or with y for i), 0 where it is any other word."""
    words, inflection_of = set(), {}
    for part_words in parts(groups_file):
        words |= set(part_words)
        inflection_of.update((form, part_words[0]) for form in part_words[1:])
    out = {}
    for word in sorted(words):
        if word.endswith(ending) and len(word) > len(ending) + 1:
            stem = word[:-len(ending)]
            base = inflection_of.get(word)
            out[stem] = int(base is not None and base in (stem, stem + "e", stem[:-1], stem[:-1] + "y"))
    return out


def comparative_lists(groups_file, ending):
    taken = comparatives(groups_file, ending)
    listed = learn({stem: collections.Counter({taken_: 1}) for stem, taken_ in taken.items()})
    wrong = sum(1 for stem, t in taken.items() if decide(listed, stem) != t)
    print("# -%s: %d words, %d of them comparatives; %d decided wrongly" %
          (ending, len(taken), sum(taken.values()), wrong))
    for name, choice in (("STRIP", 1), ("KEEP", 0)):
        endings = sorted((e for e, c in listed.items() if c == choice), key=lambda e: (-len(e), e))
        print("%s_%s = %r" % (name, ending.upper(), endings))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    groups_file = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tables", "english.groups")
    need = stems(groups_file)
    listed = learn(need)
    keys = sorted(need)
    random.Random(1).shuffle(keys)
    half = set(keys[: len(keys) // 2])
    held_out = accuracy(learn({s: need[s] for s in sorted(half)}),
                        {s: w for s, w in need.items() if s not in half})
    print("# %d stems, %d endings listed; right on %.1f %% of the forms, %.1f %% of the forms of "
          "stems not learnt from" % (len(need), len(listed), 100 * accuracy(listed, need), 100 * held_out))
    for name, choice in (("RESTORE_E", "E"), ("KEEP", "0"), ("UNDOUBLE", "D")):
        endings = sorted((e for e, c in listed.items() if c == choice), key=lambda e: (-len(e), e))
        print("%s = %r" % (name, endings))
    for ending in ("est", "er"):
        comparative_lists(groups_file, ending)


if __name__ == "__main__":
    main()
