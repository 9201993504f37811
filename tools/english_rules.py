"""Writes the English rule set: the table tables/english.table from the
rules below, then the rule files in rules/ from that table, with
wortreg-rules build.

The table is how the set is kept and read: one row per rule, in priority
order (the first rule that applies wins a pass, and passes repeat until
none applies). Run this after changing the rules below, then check the set
and measure it:

  /usr/bin/python3 tools/english_rules.py [build/wortreg-rules]
  build/wortreg-rules check && tools/rule_quality.sh

Patterns are read from the ending outwards: byte 1 describes the byte right
in front of the ending. "%" is a vowel (a e i o u y), "*" a consonant, "?"
any byte. A pattern longer than the stem never matches, so "??" asks for a
stem of at least two bytes.

Verb endings are cut in two steps: "-ed" and "-ing" become the marker "#",
which no word holds, and rules on "#" then decide what the stem needs: an
undoubled consonant (stopping -> stop), a restored e (hoping -> hope,
making -> make), or nothing (developing -> develop).
"""
import os
import subprocess
import sys

VOWELS = "aeiouy"
CONSONANTS = "bcdfghjklmnpqrstvwxz"


def vowel_in_stem(longest=10):
    """The stem holds a vowel somewhere."""
    return ["?" * i + "%" for i in range(longest)]


def vc(longest=8):
    """The stem holds a vowel followed by a consonant (Porter's R1 exists)."""
    return ["?" * i + "*%" for i in range(longest)]


def vc_vc(longest=5):
    """The stem holds two vowel-consonant pairs (Porter's R2 exists): long
    enough to lose a derivational ending and stay a stem."""
    return ["?" * a + "*%" + "?" * b + "*%" for a in range(longest) for b in range(longest)]


def not_after(letters, patterns):
    """The same patterns, but the byte in front of the ending is none of
    `letters` (so "-ent" does not cut "-ment" short)."""
    out = []
    for p in patterns:
        first = {"?": VOWELS + CONSONANTS + "'", "*": CONSONANTS, "%": VOWELS}.get(p[0], p[0])
        out += [c + p[1:] for c in first if c not in letters]
    return sorted(set(out))


def at_least(n):
    return ["?" * n]


def ending_in(letters, then=""):
    """The byte in front of the ending is one of `letters`."""
    return [c + then for c in letters]


RULES = [
    # Possessives.
    ("'s", "", at_least(1)),
    ("'", "", at_least(1)),
    # Derivational endings, longest first, each to a shorter ending or a
    # stem; later passes take the rest (nationalization -> nationalize ->
    # national -> nation).
    ("izations", "ize", vc()),
    ("ization", "ize", vc()),
    ("ational", "ate", vc()),
    ("ations", "ate", vc()),
    ("ation", "ate", vc()),
    ("ators", "ate", vc()),
    ("ator", "ate", vc()),
    ("tional", "tion", vc()),
    ("fulness", "ful", vc()),
    ("ousness", "ous", vc()),
    ("iveness", "ive", vc()),
    ("iness", "y", at_least(2)),
    ("ness", "", vc()),
    ("ibilities", "ible", vc()),
    ("ibility", "ible", vc()),
    ("abilities", "able", vc()),
    ("ability", "able", vc()),
    ("ivities", "ive", vc()),
    ("ivity", "ive", vc()),
    ("alities", "al", vc()),
    ("ality", "al", vc()),
    ("alism", "al", vc()),
    ("alist", "al", vc()),
    ("ically", "ic", vc()),
    ("fully", "ful", vc()),
    ("ments", "", vc_vc()),
    ("ment", "", vc_vc()),
    ("ities", "", vc_vc()),
    ("ity", "", vc_vc()),
    ("isms", "", vc_vc()),
    ("ism", "", vc_vc()),
    ("ists", "", vc_vc()),
    ("ist", "", vc_vc()),
    ("izers", "ize", vc()),
    ("izer", "ize", vc()),
    ("izes", "ize", vc()),
    ("ize", "", vc_vc()),
    ("ful", "", vc()),
    ("less", "", vc()),
    ("ables", "", vc_vc()),
    ("able", "", vc_vc()),
    ("ibles", "", vc_vc()),
    ("ible", "", vc_vc()),
    ("ances", "", vc_vc()),
    ("ance", "", vc_vc()),
    ("ences", "", vc_vc()),
    ("ence", "", vc_vc()),
    ("ants", "", vc_vc()),
    ("ant", "", vc_vc()),
    ("ents", "", not_after("m", vc_vc())),
    ("ent", "", not_after("m", vc_vc())),
    ("ives", "", vc_vc()),
    ("ive", "", vc_vc()),
    ("ous", "", vc_vc()),
    ("als", "", vc_vc()),
    ("al", "", vc_vc()),
    ("ates", "", vc_vc()),
    ("ate", "", vc_vc()),
    ("sions", "s", vc_vc()),
    ("sion", "s", vc_vc()),
    ("tions", "t", vc_vc()),
    ("tion", "t", vc_vc()),
    # Adverbs.
    ("ally", "al", vc()),
    ("ously", "ous", vc()),
    ("antly", "ant", vc()),
    ("ently", "ent", vc()),
    ("ably", "able", vc()),
    ("ibly", "ible", vc()),
    ("ily", "y", at_least(4)),
    ("ly", "", [c + p for c in "cdeghkmnrt" for p in ["?" * i + "%" for i in range(1, 8)]]),
    # Comparison.
    ("iest", "y", at_least(3)),
    ("ier", "y", at_least(3)),
    ("est", "", vc_vc()),
    ("er", "", vc_vc()),
    # Plurals and the third person.
    ("sses", "ss", at_least(1)),
    ("ies", "y", at_least(2)),
    ("xes", "x", at_least(1)),
    ("zzes", "zz", at_least(1)),
    ("ches", "ch", at_least(1)),
    ("shes", "sh", at_least(1)),
    # -ves plurals of -lf nouns (wolves, halves, calves, shelves, selves);
    # other -ves (solves, observes) are verbs or -ve words.
    ("lves", "lf", ["ow", "a", "e"]),
    ("s", "", ending_in("aeoybcdfghklmnprtvw", "?")),
    # Verb endings, through the marker.
    ("ied", "y", at_least(2)),
    ("eed", "ee", vc()),
    ("ed", "#", vowel_in_stem()),
    ("ing", "#", vowel_in_stem()),
    # What the marked stem needs.
    ("bb#", "b", at_least(1)),
    ("dd#", "d", at_least(1)),
    ("gg#", "g", at_least(1)),
    ("mm#", "m", at_least(1)),
    ("nn#", "n", at_least(1)),
    ("pp#", "p", at_least(1)),
    ("rr#", "r", at_least(1)),
    ("tt#", "t", at_least(1)),
    ("iz#", "ize", at_least(1)),
    ("bl#", "ble", at_least(1)),
    ("at#", "ate", ending_in(CONSONANTS)),
    ("u#", "ue", at_least(2)),  # continued -> continue, argued -> argue
    # A long stem keeps its form: a vowel stands in front of its last
    # consonant-vowel-consonant.
    ("#", "", ["*%*" + "?" * i + "%" for i in range(8)]),
    # A short one ending consonant-vowel-consonant gets its e back.
    ("#", "e", [c + "%*" for c in "bcdfgklmnprstvz"]),
    ("#", "", at_least(1)),
]

STOP_WORDS = """
a about above after again against all also am an and any are as at be because
been before being below between both but by can cannot could did do does
doing down during each either else ever every few for from further had has
have having he her here hers herself him himself his how however i if in into
is it its itself just least less let may me might more most much must my
myself neither no nor not now of off often on once only or other others ought
our ours ourselves out over own per perhaps quite rather same several shall
she should since so some such than that the their theirs them themselves then
there therefore these they this those though through thus to too toward
towards under until up upon us very was we were what whatever when whenever
where whereas wherever whether which while who whoever whom whose why will with
within without would yet you your yours yourself yourselves
""".split()


def field(text):
    """A table field: "-" when empty; the English set holds no byte that
    needs an escape."""
    assert all(" " < c <= "~" and c != "\\" for c in text), text
    return text if text else "-"


def table():
    lines = [
        "# The English rule set of wortreg, written by tools/english_rules.py.",
        "# A rule a line: number, ending, replacement, patterns (tab-separated).",
    ]
    for i, (ending, replacement, patterns) in enumerate(RULES):
        lines.append("\t".join([str(i), field(ending), field(replacement)] + [field(p) for p in patterns]))
    lines.append("[Stoppw\u00f6rter]")
    lines += [field(word) for word in sorted(set(STOP_WORDS))]
    return "".join(line + "\n" for line in lines)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    workbench = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "wortreg-rules")
    table_path = os.path.join(root, "tables", "english.table")
    os.makedirs(os.path.dirname(table_path), exist_ok=True)
    with open(table_path, "w", encoding="utf-8", newline="") as f:
        f.write(table())
    subprocess.run([workbench, "-r", os.path.join(root, "rules"), "build", table_path], check=True)


if __name__ == "__main__":
    main()
