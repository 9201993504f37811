"""Writes the English gold standard tables/english.groups for
`wortreg-rules score`: groups of words that belong together, made from
WordNet's own data (Debian wordnet-base) and the word list of Debian's
wamerican, and nothing else (no stemmer's output).

  /usr/bin/python3 tools/english_groups.py [OUTPUT]

The same packages give the same file, byte for byte.

How the groups are made:

1. The vocabulary: the entries of /usr/share/dict/american-english made of
   the lower-case letters a-z alone (no names, no possessives).
2. The lemmas: the single-word lemmas of WordNet's nouns, verbs, adjectives
   and adverbs that are in the vocabulary.
3. A lemma's inflections: the forms of WordNet's exception lists
   (noun.exc, verb.exc, adj.exc, adv.exc) that share their first letter
   with the lemma (ran and run, not went and go), and the regular forms
   (plurals and third persons, -ed and -ing, -er and -est) that are in the
   vocabulary. A form that several lemmas could make goes to one of them
   by the rule of inflections(), or to none (singed: sing or singe). A
   comparative that is a lemma itself (number, of numb) is a word of its
   own; other forms that are lemmas too (building) are both a form of
   their lemma and a word with forms of its own (buildings), in one group.
4. Families: lemmas joined by WordNet's derivation pointers ("+"; "\" from
   an adverb to its adjective), where the two share a prefix (see
   related()): judge, judgment, judicial; general, generality. Linked pairs
   that share no such prefix (die, death) are written as neutral pairs
   ("~" lines): a stemmer that joins them is not wrong, one that does not
   is not either.
5. A group is a family: each lemma with its inflections, lemmas parted by
   ", " (the first word of each part is the word, the others its
   inflections, as score counts word/inflection pairs).

Known weaknesses: a lemma string is one node for all its senses, so a
homograph chains families that have nothing in common but the spelling
(lead the metal, lead the verb); WordNet links no derivations of some
families (organ and organize stay apart, which is what a reader wants,
but so do some that belong together); regular forms are made by spelling
rules, so a vocabulary word that merely looks like a regular form of a
lemma (a rare verb with a noun of the same letters) can be counted as an
inflection; suppletive forms of the exception lists (went, better) are
left out where they share too little with their lemma.
"""
import collections
import os
import re
import sys

WORDNET = "/usr/share/wordnet"
DICTIONARY = "/usr/share/dict/american-english"
POS_FILES = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}
VOWELS = set("aeiou")
WORD = re.compile(r"^[a-z]+$")


def related(a, b):
    """Two forms are of one family by spelling: they share their first
    three letters, or the shorter one whole where it has fewer."""
    need = min(3, len(a), len(b))
    return a[:need] == b[:need]


def read_vocabulary():
    with open(DICTIONARY, encoding="utf-8") as f:
        return {w for w in (line.rstrip("\n") for line in f) if WORD.match(w)}


def read_synsets(vocabulary):
    """The lemmas of every part of speech, and the derivation links
    between lemmas of the vocabulary."""
    lemmas = collections.defaultdict(set)  # lemma -> parts of speech
    links = set()
    synsets = {}
    for pos, name in POS_FILES.items():
        with open(os.path.join(WORDNET, "data." + name), encoding="latin-1") as f:
            for line in f:
                if line.startswith("  "):
                    continue
                fields = line.split(" | ")[0].split()
                offset, ss_type = fields[0], fields[2]
                count = int(fields[3], 16)
                # Names (capitalised in WordNet) are left out: "Judges" is
                # no lemma of "judges".
                words = [re.sub(r"\(.*\)$", "", fields[4 + 2 * i]) for i in range(count)]
                rest = fields[4 + 2 * count:]
                pointers = []
                for i in range(int(rest[0])):
                    symbol, target, target_pos, numbers = rest[1 + 4 * i:5 + 4 * i]
                    if symbol in ("+", "\\"):
                        pointers.append((target, target_pos, int(numbers[:2], 16), int(numbers[2:], 16)))
                key = (offset, "a" if ss_type == "s" else ss_type)
                synsets[key] = (words, pointers)
                for w in words:
                    if w in vocabulary:
                        lemmas[w].add(pos)
    for words, pointers in synsets.values():
        for target, target_pos, source_no, target_no in pointers:
            target_pos = "a" if target_pos == "s" else target_pos
            target_words = synsets[(target, target_pos)][0]
            sources = words if source_no == 0 else [words[source_no - 1]]
            targets = target_words if target_no == 0 else [target_words[target_no - 1]]
            for a in sources:
                for b in targets:
                    if a != b and a in lemmas and b in lemmas:
                        links.add((min(a, b), max(a, b)))
    return lemmas, links


def read_exceptions(vocabulary):
    """form -> lemmas, per part of speech, for forms of the vocabulary."""
    exceptions = {}
    for pos, name in POS_FILES.items():
        table = collections.defaultdict(set)
        with open(os.path.join(WORDNET, name + ".exc"), encoding="latin-1") as f:
            for line in f:
                form, *bases = line.split()
                for base in bases:
                    if form != base and form in vocabulary:
                        table[base].add(form)
        exceptions[pos] = table
    return exceptions


def s_forms(lemma):
    if re.search(r"(s|x|z|ch|sh)$", lemma):
        return {lemma + "es"}
    if re.search(r"[^aeiou]y$", lemma):
        return {lemma[:-1] + "ies"}
    if lemma.endswith("o"):
        return {lemma + "s", lemma + "es"}
    return {lemma + "s"}


def doubled(lemma):
    """The lemma with its last consonant doubled, where it ends
    consonant-vowel-consonant (stop, prefer, travel); None otherwise."""
    if len(lemma) >= 3 and lemma[-1] not in VOWELS | set("wxy") and lemma[-2] in VOWELS \
            and lemma[-3] not in VOWELS:
        return lemma + lemma[-1]
    return None


def suffix_forms(lemma, vowel_suffix):
    """The lemma with an ending that starts with a vowel (-ed, -ing, -er,
    -est), every spelling the rules allow."""
    out = set()
    if lemma.endswith("e"):
        if vowel_suffix[0] == "e":
            out.add(lemma + vowel_suffix[1:])
        elif lemma.endswith("ie"):
            out.add(lemma[:-2] + "y" + vowel_suffix)
        else:
            out.add(lemma[:-1] + vowel_suffix)
            if re.search(r"(ee|oe|ye)$", lemma):
                out.add(lemma + vowel_suffix)
        return out
    if re.search(r"[^aeiou]y$", lemma) and vowel_suffix[0] == "e":
        return {lemma[:-1] + "i" + vowel_suffix}
    out.add(lemma + vowel_suffix)
    double = doubled(lemma)
    if double:
        out.add(double + vowel_suffix)
    return out


# The kinds of inflections of each part of speech: a kind's endings tell
# whether an exception form is of that kind.
KINDS = {
    "n": {"s": ("s", "i", "a", "e", "n", "x")},
    "v": {"s": ("s",), "ed": ("ed", "d", "t", "n"), "ing": ("ing",)},
    "a": {"er": ("er",), "est": ("est",)},
    "r": {"er": ("er",), "est": ("est",)},
}


def regular_forms(lemma, pos, kind):
    if kind == "s":
        return s_forms(lemma)
    return suffix_forms(lemma, kind)


def inflections(lemmas, exceptions, vocabulary, links):
    """lemma -> its inflections. A form that several lemmas make goes to
    the one whose exception list gives it, else to the one that makes it by
    the rules and has no exception of that kind (hoped: hope, not hop,
    whose list gives hopped); where that leaves a tie it is left out.

    A form that is a lemma itself is taken where it is surely the same
    word: a regular form of a kind the exception list gives the lemma none
    of (building, of build), an exception that holds the whole lemma
    (manned), or any form WordNet links to the lemma (lying, of lie). Otherwise it is a word of its own: saw is not taken for see,
    nor found for find, nor seed (see + d), nor number (numb + er)."""
    made = collections.defaultdict(dict)  # form -> lemma -> rank
    for lemma, parts in lemmas.items():
        for pos in parts:
            given = exceptions[pos].get(lemma, set())
            for form in given:
                # Suppletive forms (went, better) share no first letter.
                if form[0] == lemma[0]:
                    made[form][lemma] = 3
            for kind, endings in KINDS[pos].items():
                rank = 1 if any(f.endswith(endings) for f in given) else 2
                if pos in "ar" and len(lemma) > 7:
                    continue  # long adjectives take more and most
                for form in regular_forms(lemma, pos, kind):
                    if form in vocabulary and not (kind in ("er", "est") and form in lemmas):
                        made[form][lemma] = max(made[form].get(lemma, 0), rank)

    def surely(form, lemma, rank):
        return (form not in lemmas or rank == 2 or (rank == 3 and form.startswith(lemma))
                or (min(form, lemma), max(form, lemma)) in links)

    result = collections.defaultdict(set)
    for form, ranks in made.items():
        best = max(ranks.values())
        bases = [lemma for lemma, rank in ranks.items() if rank == best]
        if len(bases) == 1 and surely(form, bases[0], best):
            result[bases[0]].add(form)
    return result


def families(words, edges):
    """The words joined by the edges, each family sorted."""
    parent = {word: word for word in words}

    def root(x):
        while parent[x] != x:
            parent[x] = parent[parent[x]]
            x = parent[x]
        return x

    for a, b in sorted(edges):
        ra, rb = root(a), root(b)
        if ra != rb:
            parent[max(ra, rb)] = min(ra, rb)
    return {word: root(word) for word in words}


def group_lines(lemmas, forms, links):
    edges = {(lemma, form) for lemma, fs in forms.items() for form in fs}
    edges |= {link for link in links if related(*link)}
    words = set(lemmas) | {form for fs in forms.values() for form in fs}
    family = families(words, edges)
    members = collections.defaultdict(list)
    for lemma in lemmas:
        members[family[lemma]].append(lemma)
    form_of = {form for fs in forms.values() for form in fs}
    lines = []
    for heads in members.values():
        # A lemma that is another's form (building, of build) heads a part
        # only where it has inflections of its own (buildings).
        parts = [[lemma] + sorted(forms[lemma]) for lemma in sorted(heads)
                 if forms[lemma] or lemma not in form_of]
        lines.append(", ".join(" ".join(part) for part in parts))
    neutral = ["~ %s %s" % link for link in sorted(links)
               if not related(*link) and family[link[0]] != family[link[1]]]
    return sorted(lines) + neutral


def main():
    root_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root_dir, "tables", "english.groups")
    vocabulary = read_vocabulary()
    lemmas, links = read_synsets(vocabulary)
    forms = inflections(lemmas, read_exceptions(vocabulary), vocabulary, links)
    lines = [
        "# English gold standard of wortreg, written by tools/english_groups.py from",
        "# Debian's wordnet-base and wamerican: a group a line, each word with its",
        "# inflections, words of a group parted by commas; \"~\" lines are neutral pairs.",
    ] + group_lines(lemmas, forms, links)
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main()
