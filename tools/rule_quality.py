"""Measures the rule set in rules/ on a vocabulary of real English words.

Compares the conflation of the vocabulary (which words share a stem) with
the Snowball English (Porter2) stemmer, as precision, recall and F1 over
the pairs of words that share a stem, and counts the share of distinct
stems that are dictionary words themselves. Also checks that no stripping
is endless and no stem is empty, and lists the twenty largest
disagreements.

  tools/rule_quality.sh      (builds stem_words and runs this)
"""
import collections
import subprocess
import sys

import snowballstemmer

DICTIONARY = "/usr/share/dict/american-english"


def pairs(n):
    return n * (n - 1) // 2


def main(stem_words):
    with open(DICTIONARY, encoding="utf-8") as f:
        entries = [line.strip() for line in f]
    # Words as the word reader yields them; possessive entries left out.
    vocabulary = sorted({w.lower() for w in entries if w.isascii() and w.isalpha()})
    dictionary = set(vocabulary)

    result = subprocess.run([stem_words], input="\n".join(vocabulary) + "\n",
                            capture_output=True, text=True, check=True)
    ours = dict(line.split("\t", 1) for line in result.stdout.splitlines())
    endless = [w for w, s in ours.items() if s == "!endless"]
    stop_words = {w for w, s in ours.items() if s == ""}
    words = [w for w in vocabulary if w not in stop_words and w not in endless]
    porter = dict(zip(words, snowballstemmer.stemmer("english").stemWords(words)))

    ours_groups = collections.Counter(ours[w] for w in words)
    porter_groups = collections.Counter(porter[w] for w in words)
    both = collections.Counter((ours[w], porter[w]) for w in words)
    our_pairs = sum(pairs(n) for n in ours_groups.values())
    porter_pairs = sum(pairs(n) for n in porter_groups.values())
    shared = sum(pairs(n) for n in both.values())
    precision = shared / our_pairs if our_pairs else 1.0
    recall = shared / porter_pairs if porter_pairs else 1.0
    f1 = 2 * precision * recall / (precision + recall) if precision + recall else 0.0
    readable = sum(1 for s in ours_groups if s in dictionary) / len(ours_groups)
    porter_readable = sum(1 for s in porter_groups if s in dictionary) / len(porter_groups)

    print(f"vocabulary: {len(vocabulary)} words of {DICTIONARY} "
          f"({len(stop_words)} stop words left out)")
    print(f"stems: {len(ours_groups)} (Porter2: {len(porter_groups)})")
    print(f"pair precision: {precision:.3f}")
    print(f"pair recall:    {recall:.3f}")
    print(f"pair F1:        {f1:.3f}")
    print(f"readable stems: {readable:.3f} (Porter2: {porter_readable:.3f})")
    print(f"endless words:  {len(endless)} {endless[:5]}")
    print(f"empty stems:    {sum(1 for w in words if ours[w] == '')}")

    # Disagreements: pairs a stem of ours joins that Porter2 keeps apart
    # (merges), and pairs Porter2 joins that ours keeps apart (splits).
    by_ours = collections.defaultdict(list)
    by_porter = collections.defaultdict(list)
    for w in words:
        by_ours[ours[w]].append(w)
        by_porter[porter[w]].append(w)
    disagreements = []
    for stem, group in by_ours.items():
        extra = pairs(len(group)) - sum(pairs(n) for (o, _), n in both.items() if o == stem) \
            if len(group) > 1 else 0
        if extra:
            disagreements.append((extra, f"ours   {stem!r} joins {group[:8]}"))
    for stem, group in by_porter.items():
        if len(group) < 2:
            continue
        missing = pairs(len(group)) - sum(pairs(n) for (_, p), n in both.items() if p == stem)
        if missing:
            split = sorted({ours[w] for w in group})
            disagreements.append((missing, f"Porter2 {stem!r} joins {group[:8]}; ours: {split[:6]}"))
    print("twenty largest disagreements (pairs):")
    for weight, text in sorted(disagreements, reverse=True)[:20]:
        print(f"  {weight:5d}  {text}")
    ok = f1 >= 0.85 and readable >= 0.80 and not endless
    print("targets (F1 >= 0.85, readable >= 0.80, none endless):", "met" if ok else "NOT met")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
