#!/usr/bin/env python3
"""Writes the texts and rule sets that scripts/locale_matrix.sh holds the
Linux build against the Windows build with, in every locale. The same seed
gives the same bytes.

    tests/collation/make_cases.py DIR [SEED] [MEGABYTES]

Texts (DIR/texts/*.txt):
  apostrophes  words in mixed case with apostrophes at any place
  high_bytes   every byte from 0x80 on alone, doubled and between letters
  long_words   words of a hundred to some thousand letters
  line_ends    words between CR, LF, CR LF and LF CR
  nul_bytes    NUL bytes between and inside words
  dictionary   the words of wamerican and the licence texts of the system,
               again and again up to MEGABYTES (default 50)
  digraphs     words dense in the letters some locales write with two
               (ch, cs, dz, dzs, gy, ly, ny, sz, ty, zs, aa, ll), doubled, in
               every mix of case
Rule sets (DIR/rules/<name>/rules): high_bytes, digits_punctuation and
capitals_blanks_controls, whose replacements bring those bytes into the
stems; each ends (no replacement ends in a rule's ending), and each has
stop words in mixed case and with bytes from 0x80 on ("\\xe6on").
"""
import glob
import os
import random
import sys

ENDINGS = "bcdfgjkpqvwxz"
DIGRAPHS = ["ch", "cs", "dz", "dzs", "gy", "ly", "ny", "sz", "ty", "zs", "aa", "ll"]


def mixed_case(rng, word):
    return "".join(c.upper() if rng.random() < 0.3 else c for c in word)


def apostrophes(rng):
    words = []
    for _ in range(60000):
        word = "".join(rng.choice("abcdeilnorstuyz") for _ in range(rng.randint(1, 7)))
        word = mixed_case(rng, word)
        for _ in range(rng.randint(0, 2)):
            at = rng.randint(0, len(word))
            word = word[:at] + "'" + word[at:]
        words.append(word)
    return " ".join(words).encode("latin-1")


def high_bytes(rng):
    out = bytearray()
    for b in range(0x80, 0x100):
        for pattern in (b"%", b"%%", b"a%b", b"%a", b"a%", b"la%", b"%lo"):
            out += pattern.replace(b"%", bytes([b])) + b" "
    for _ in range(20000):
        out += bytes(rng.choice(b"abcdeilnorstuy") for _ in range(rng.randint(1, 5)))
        out += bytes([rng.randint(0x80, 0xFF)])
    return bytes(out)


def long_words(rng):
    words = []
    for _ in range(300):
        words.append("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(100, 5000))))
    return "\n".join(words).encode("latin-1")


def line_ends(rng):
    out = bytearray()
    for _ in range(50000):
        out += "".join(rng.choice("abcdefghijklmnopqrstuvwxyz'") for _ in range(rng.randint(1, 8))).encode()
        out += rng.choice([b"\r", b"\n", b"\r\n", b"\n\r", b"\r\r\n", b" "])
    return bytes(out)


def nul_bytes(rng):
    out = bytearray()
    for _ in range(50000):
        word = bytearray("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(1, 8))).encode())
        if rng.random() < 0.3:
            word.insert(rng.randint(0, len(word)), 0)
        out += word + rng.choice([b" ", b"\0", b"\0\0", b"\n"])
    return bytes(out)


def dictionary(rng, megabytes):
    parts = []
    if os.path.exists("/usr/share/dict/american-english"):
        with open("/usr/share/dict/american-english", "rb") as f:
            parts.append(f.read())
    for name in sorted(glob.glob("/usr/share/common-licenses/*")):
        if os.path.isfile(name):
            with open(name, "rb") as f:
                parts.append(f.read())
    one = b"\n".join(parts)
    out = bytearray()
    while len(out) < megabytes * 1000000 and one:
        out += one
    return bytes(out[: megabytes * 1000000])


def digraphs(rng):
    words = []
    for _ in range(60000):
        word = ""
        for _ in range(rng.randint(1, 3)):
            d = rng.choice(DIGRAPHS)
            if rng.random() < 0.3:
                d = d[0] + d
            word += rng.choice("aeiou" + "bnrt") + d
        word += rng.choice(["", "a", "e", "o"])
        words.append(mixed_case(rng, word))
    return " ".join(words).encode("latin-1")


def write_rules(directory, rng, replacement_bytes):
    rules = os.path.join(directory, "rules")
    os.makedirs(rules, exist_ok=True)
    endings, replacements = [], []
    for ending in ENDINGS:
        endings.append(ending.encode())
        replacements.append(bytes(rng.choice(replacement_bytes) for _ in range(rng.randint(1, 3))))
    with open(os.path.join(rules, "end.txt"), "wb") as f:
        f.write(b"".join(e + b"\r\n" for e in endings))
    with open(os.path.join(rules, "replace.txt"), "wb") as f:
        f.write(b"".join(r + b"\r\n" for r in replacements))
    for n in range(len(endings)):
        with open(os.path.join(rules, "prereq%d.txt" % n), "wb") as f:
            f.write(b"?\r\n")
    stop_words = [b"\xe6on", b"AEON", b"Stra\xdfe", b"the", b"Tsch", b"cH", b"aA", b"\xc5l", b"ll\xe9"]
    with open(os.path.join(rules, "ignore.txt"), "wb") as f:
        f.write(b"".join(w + b"\r\n" for w in stop_words))


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: make_cases.py DIR [SEED] [MEGABYTES]")
    directory = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    megabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    rng = random.Random(seed)
    texts = os.path.join(directory, "texts")
    os.makedirs(texts, exist_ok=True)
    makers = [("apostrophes", apostrophes), ("high_bytes", high_bytes), ("long_words", long_words),
              ("line_ends", line_ends), ("nul_bytes", nul_bytes),
              ("dictionary", lambda r: dictionary(r, megabytes)), ("digraphs", digraphs)]
    for name, make in makers:
        with open(os.path.join(texts, name + ".txt"), "wb") as f:
            f.write(make(rng))
    write_rules(os.path.join(directory, "rules", "high_bytes"), rng, bytes(range(0x80, 0x100)))
    write_rules(os.path.join(directory, "rules", "digits_punctuation"), rng, b"0123456789!\"#$%&()*+,./:;<=>?@[]^_`{|}~-'")
    write_rules(os.path.join(directory, "rules", "capitals_blanks_controls"), rng,
                b"ABCDEFGHIJKLMNOPQRSTUVWXYZ \t\x01\x02\x1b\x7f")


if __name__ == "__main__":
    main()
