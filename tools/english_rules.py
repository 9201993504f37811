"""Writes the English rule set: the table tables/english.table from the
rules below, then the rule files in rules/ from that table, with
wortreg-rules build.

The table is how the set is kept and read: one row per rule, in priority
order (the first rule that applies wins a pass, and passes repeat until
none applies). Run this after changing the rules below, then check the set
and measure it:

  /usr/bin/python3 tools/english_rules.py [build/wortreg-rules]
  build/wortreg-rules check
  build/wortreg-rules score tables/english.groups --worst 20
  tools/rule_quality.sh

Patterns are read from the ending outwards: byte 1 describes the byte right
in front of the ending. "%" is a vowel (a e i o u y), "*" a consonant, "?"
any byte. A pattern longer than the stem never matches, so "??" asks for a
stem of at least two bytes.

Verb endings, comparatives and -es after s, o and z are cut in two steps:
the ending becomes the marker "#", which no word holds, and rules on "#"
then decide what the stem needs by its last letters: an undoubled consonant
(stopping -> stop), a restored e (hoping -> hope, making -> make), or
nothing (developing -> develop). The lists of those letters are found by
tools/marker_endings.py; where a list here holds more, the comment says
what was added by hand and why.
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


# What a stem cut before the marker needs, by its last letters: the e
# restored (judg# -> judge), nothing (develop# -> develop), or a doubled
# consonant undone (stopp# -> stop). The longest ending that is listed
# decides; "" is every stem. Made by tools/marker_endings.py.
RESTORE_E = ['abus', 'cret', 'erus', 'hing', 'isus', 'loth', 'mpet', 'neat', 'ping', 'plor', 'stor',
             'uett', 'ang', 'ano', 'aus', 'bil', 'bin', 'bon', 'cad', 'car', 'ced', 'cil', 'cit',
             'com', 'cop', 'cor', 'dul', 'eng', 'eus', 'fil', 'fin', 'fus', 'hal', 'har', 'hem',
             'hin', 'hol', 'hon', 'kad', 'lam', 'lan', 'lar', 'let', 'lim', 'lin', 'lit', 'mil',
             'mim', 'min', 'mot', 'nad', 'nam', 'nar', 'nit', 'not', 'ous', 'pal', 'par', 'ped',
             'pil', 'pin', 'rad', 'ren', 'rim', 'rit', 'ron', 'rop', 'rot', 'rul', 'san', 'sol',
             'tal', 'tim', 'tin', 'ton', 'uad', 'ung', 'uot', 'vad', 'ven', 'vot', 'win', 'af',
             'ak', 'ap', 'at', 'ge', 'ho', 'ib', 'id', 'if', 'ik', 'ip', 'ir', 'ob', 'od', 'ok',
             're', 'te', 'th', 'ub', 'ud', 'uk', 'um', 'un', 'ur', 'ut', 'yp', 'c', 'g', 'l', 's',
             'u', 'v', 'z']
KEEP = ['alid', 'atis', 'aven', 'erit', 'hirr', 'icit', 'irit', 'iven', 'llet', 'ncil', 'olid',
        'purr', 'rmis', 'sell', 'tell', 'ttis', 'tton', 'aid', 'air', 'all', 'arc', 'aud', 'bis',
        'eaf', 'eak', 'eap', 'eat', 'ebb', 'eps', 'gas', 'ias', 'ill', 'lis', 'mid', 'mos', 'nis',
        'oak', 'oat', 'oid', 'oll', 'ood', 'ook', 'oth', 'oud', 'our', 'out', 'pid', 'rth', 'ull',
        'uth', 'vas', 'al', 'el', 'il', 'mb', 'ng', 'ol', 'rb', 'rl', 'ss', 'tz', 'ul', 'us', 'wl',
        'zz', '']
UNDOUBLE = ['cill', 'cuss', 'dall', 'full', 'gass', 'rall', 'russ', 'toll', 'uall', 'vill', 'dd',
            'gg', 'kk', 'll', 'mm', 'nn', 'pp', 'rr', 'tt', 'b']


# Where -est and -er make a comparative (largest, fastest, larger) and where
# they end a word of its own (interest, honest, request; number): the
# longest listed ending of the stem decides, "" being every stem. Made by
# tools/marker_endings.py.
# Learnt, and big, biggest.
STRIP_EST = ['rong', 'igg', '']
# Learnt, and the verbs that end in -est (suggest, arrest, invest, contest).
KEEP_EST = ['nter', 'att', 'eat', 'ent', 'ong', 'ont', 'ott', 'pri', 'ret', 'rth', 'ap', 'ct', 'eh',
            'et', 'ew', 'ff', 'gg', 'gu', 'hw', 'if', 'ig', 'iv', 'mp', 'nc', 'nf', 'ng', 'nv',
            'od', 'on', 'or', 'os', 'ot', 'pl', 'qu', 'rn', 'rr', 'rv', 'wr']
# Learnt, and larger, wider.
STRIP_ER = ['aint', 'aunt', 'erri', 'fitt', 'ickl', 'ient', 'kind', 'lack', 'lank', 'lear', 'llow',
            'lush', 'olid', 'oopi', 'orri', 'rabb', 'rank', 'rect', 'redd', 'rill', 'rong', 'tall',
            'tens', 'urri', 'ward', 'abl', 'act', 'aiv', 'cer', 'cis', 'cut', 'den', 'eap', 'een',
            'eer', 'eet', 'eft', 'epp', 'ewd', 'ffi', 'ief', 'imm', 'isp', 'lam', 'oss', 'our',
            'out', 'per', 'pid', 'pur', 'ren', 'rip', 'siz', 'tal', 'uch', 'ugh', 'ull', 'upt',
            'urd', 'urt', 'ver', 'vil', 'wis', 'af', 'an', 'ed', 'ek', 'ey', 'id', 'ir', 'lm', 'pl',
            'rc', 'rg', 'rs', 'ru', 'ry', 'sk', 'ud', 'i']
# Learnt, and consider, cider, pepper.
KEEP_ER = ['doli', 'laci', 'lazi', 'limm', 'nsid', 'pars', 'pepp', 'razi', 'teli', 'api', 'bri',
           'cid', 'ean', 'eed', 'eni', 'opi', 'pli', 'rri', 'upi', 'urs', 'fi', '']


def decided(strip, keep):
    """Patterns that accept a stem whose longest listed ending is one of
    `strip` (and not of `keep`). A stem that is the ending itself, with no
    byte in front, is not accepted."""
    listed = {e: True for e in strip}
    listed.update({e: False for e in keep})
    alphabet = VOWELS + CONSONANTS + "'"
    patterns = []

    def visit(ending, take):
        longer = {e[-len(ending) - 1] for e in listed if len(e) > len(ending) and e.endswith(ending)}
        if not longer:
            if take:
                patterns.append(ending[::-1] or "?")
            return
        for c in alphabet:
            visit(c + ending, listed.get(c + ending, take))

    visit("", listed.get("", False))
    return sorted(patterns)


def with_vowel(patterns, reach=9):
    """The patterns, each made to ask for a vowel in the stem where it does
    not already name one."""
    out = []
    for p in patterns:
        if any(c in VOWELS + "%" for c in p):
            out.append(p)
        elif p == "?":
            out += ["?" * i + "%" for i in range(reach)]
        else:
            out += [p + "?" * i + "%" for i in range(reach - len(p))]
    return sorted(set(out))


def marked_stem():
    """A vowel in the stem before -ed, -ing or -es, not only the e of an
    ee (need, seed and feed keep their ending)."""
    return list("aiouy") + ["?" * i + "%" for i in range(1, 10)]


def byte_set(c):
    return {"?": set(VOWELS + CONSONANTS + "'"), "%": set(VOWELS), "*": set(CONSONANTS)}.get(c, {c})


def intersect(p, q):
    """Patterns that accept what both p and q accept."""
    out = [""]
    for i in range(max(len(p), len(q))):
        both = byte_set(p[i] if i < len(p) else "?") & byte_set(q[i] if i < len(q) else "?")
        named = [c for c in "?%*" if byte_set(c) == both]
        out = [o + c for o in out for c in (named or sorted(both))]
    return out


# A stem of one syllable ending consonant-vowel-consonant (hop# from hoping)
# gets its e back; a longer one (visit#, develop#) keeps its form. Only where
# no listed ending decides.
SHORT_CVC = [c + "%*" for c in "bcdfgklmnprstvz"]
LONG_CVC = ["*%*" + "?" * i + "%" for i in range(8)]
# Stems that are no short consonant-vowel-consonant.
NOT_SHORT_CVC = ["%", "h", "j", "q", "w", "x", "'"] + [c + "*" for c in "bcdfgklmnprstvz"] + \
    [c + "%" + o for c in "bcdfgklmnprstvz" for o in "%'"] + LONG_CVC


def marker_rules():
    """The rules on the marker, the longest endings first, so that the
    longest listed ending of a stem decides."""
    rules = []
    for length in range(max(map(len, RESTORE_E + KEEP + UNDOUBLE)), -1, -1):
        def patterns(endings):
            return sorted(e[::-1] if e else "?" for e in endings if len(e) == length)
        if length == 0:
            rules.append(("#", "", LONG_CVC))
            rules.append(("#", "e", SHORT_CVC))
        if patterns(RESTORE_E):
            rules.append(("#", "e", patterns(RESTORE_E)))
        if patterns(KEEP):
            rules.append(("#", "", patterns(KEEP)))
        for doubled in sorted({(e[-1] * 2)[-2:] for e in UNDOUBLE if len(e) == length}):
            before = sorted(e[:-2][::-1] or "?" for e in UNDOUBLE
                            if len(e) == length and (e[-1] * 2)[-2:] == doubled)
            rules.append((doubled + "#", doubled[0], before))
    # A word that ends in e loses it where a stem with the same letters
    # before the marker would not get it back, so that the word and its
    # forms share a stem (accuse, accused: accus).
    explicit = [e for e in RESTORE_E + KEEP + UNDOUBLE if e]
    rules.append(("e", "", decided([e for e in KEEP if e], RESTORE_E + UNDOUBLE)))
    if "" in KEEP:
        unlisted = decided([""], explicit)
        rules.append(("e", "", sorted({x for u in unlisted for n in NOT_SHORT_CVC for x in intersect(u, n)})))
    return rules


RULES = [
    # Possessives.
    ("'s", "", at_least(1)),
    ("'", "", at_least(1)),
    # Derivational endings, longest first, each to a shorter ending or a
    # stem; later passes take the rest (nationalization -> nationalize ->
    # national -> nation).
    ("izations", "ize", vc()),
    ("ization", "ize", vc()),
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
    ("alist", "al", vc()),
    ("ically", "ic", vc()),
    ("ments", "", vc_vc()),
    ("ment", "", vc_vc()),
    ("ities", "", vc_vc()),
    ("ity", "", vc_vc()),
    ("ists", "", vc_vc()),
    ("ist", "", vc_vc()),
    ("izers", "ize", vc()),
    ("izer", "ize", vc()),
    ("izes", "ize", vc()),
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
    ("itor", "it", vc()),  # editor, visitor
    ("ssor", "ss", vc()),  # professor, processor
    ("ency", "ent", vc()),  # agency, emergency
    ("ancy", "ant", vc()),  # vacancy, pregnancy
    ("ical", "ic", vc()),  # historical, typical
    # -ly after a stem of four bytes or more (early, lowly keep it).
    ("ly", "", [p for p in vc() if len(p) >= 4] + ["*%??", "?*%?"]),
    ("ly", "", [c + p for c in "cdeghkmnrt" for p in ["?" * i + "%" for i in range(2, 8)]]),
    # Comparison.
    ("iest", "y", at_least(3)),
    ("est", "#", with_vowel(decided(STRIP_EST, KEEP_EST))),
    ("ier", "y", at_least(3)),
    ("er", "#", with_vowel(decided(STRIP_ER, KEEP_ER))),
    # Not after g: finger, malinger, passenger would lose their -ing or -eng next.
    ("er", "", sorted({x for p in vc_vc() for c in VOWELS + CONSONANTS + "'" if c != "g"
                       for x in intersect(p, c)})),
    # Plurals and the third person.
    ("sses", "ss", at_least(1)),
    ("ies", "y", at_least(2)),
    ("xes", "x", at_least(1)),
    ("oes", "o", ["?t", "?m"]),  # potatoes, tomatoes
    ("zzes", "zz", at_least(1)),
    ("ches", "ch", at_least(1)),
    ("shes", "sh", at_least(1)),
    # -men of -man (chairmen, firemen, women), not omen, specimen, semen.
    ("men", "man", [c + "?" for c in CONSONANTS] + ["e??", "y??", "ow"]),
    # -ves plurals of -lf nouns (wolves, halves, calves, shelves, selves);
    # other -ves (solves, observes) are verbs or -ve words.
    ("lves", "lf", ["ow", "a", "e"]),
    # -es after s, o and z: focuses, heroes, waltzes; the marker rules tell
    # them from causes, shoes and sizes. After other letters -es is an -e
    # and an -s (times, horses).
    ("es", "#", [c + p for c in "soz" for p in marked_stem()]),
    ("s", "", ending_in("aeoybcdfghklmnprtvw", "?")),
    # Verb endings and -es, through the marker.
    ("ied", "y", at_least(2)),
    ("ed", "#", marked_stem()),
    ("ing", "#", marked_stem()),
] + marker_rules()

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
