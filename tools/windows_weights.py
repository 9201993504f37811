#!/usr/bin/env python3
"""Makes src/collation/windows_weights_data.cc: the Windows sort weights of
the code pages of some locales, read from the sort keys that
tests/collation/sort_weights_win32.cc writes under Wine.

  windows_weights.py OUT.cc LOADER SORT_WEIGHTS.EXE LOCALE...

Each character's weights come from its key alone: a byte, or in a
double-byte code page a lead byte and the byte after it. Bytes that weigh
as one letter (Vietnamese "ch", a Thai vowel and its consonant) are found
where a sequence's key is not the one its characters' weights give one
after the other: among the pairs of single bytes, then among the known
ones followed by each byte, up to 8 bytes. The kana marks that repeat the
kana before them are weighed after a kana, to learn their own weights.

A key reads: the primary weights, 01, the diacritic weights, 01, the case
weights, 01, the four kana weights (each ended by FF, 02, FF, FF) where
there are kana, 01, the special weights (position, weight, case and accent
of each punctuation character), 00; trailing weights that count for
nothing left out. An element below is (script, primary, diacritic, case)
as Windows weighs a character.
"""
import os
import subprocess
import sys

UNSORTABLE, NONSPACE, EAST_ASIA, EXTENSION_A, PUNCTUATION, KANA = 0, 1, 3, 5, 6, 34
PRIVATE_USE = range(169, 176)
CJK = range(192, 240)
FULLWIDTH, FULLSIZE, KATAKANA = 0x01, 0x02, 0x20
CASE_MASK = 0x27  # NORM_IGNORECASE: no upper case, no subscript.
KANA_IGNORED = (0xC4 | FULLSIZE, 0x03, 0xC4 | KATAKANA, 0xC4 | FULLWIDTH)


class Locale:
    def __init__(self, code_page, leads, three_byte_cjk):
        self.code_page, self.leads, self.three_byte_cjk = code_page, leads, three_byte_cjk

    def three_bytes(self, script):
        return script in PRIVATE_USE or (self.three_byte_cjk and script in CJK)


def parse(locale, hexkey):
    """The sections of a key: primary, diacritic, case, kana (or None), special."""
    b = bytes.fromhex(hexkey)
    assert b[-1] == 0, hexkey
    i, primary = 0, []
    while b[i] != 1:
        if b[i] == 0xFF:
            primary.append(('standalone',)); i += 2
        elif b[i] == 0xFD:
            primary.append(('extension', b[i + 2], b[i + 3])); i += 4
        elif locale.three_bytes(b[i]):
            primary.append(('wide', b[i], b[i + 1], b[i + 2])); i += 3
        else:
            primary.append(('normal', b[i], b[i + 1])); i += 2
    i += 1
    rest = b[i:-1]
    diacritic_end = rest.index(1)
    diacritic = list(rest[:diacritic_end])
    rest = rest[diacritic_end + 1:]
    case_end = rest.index(1)
    case = list(rest[:case_end])
    rest = rest[case_end + 1:]
    kana = None
    if rest[0] != 1:
        kana, k = [], 0
        for end in (0xFF, 0x02, 0xFF, 0xFF):
            j = rest.index(end, k)
            kana.append(list(rest[k:j]))
            k = j + 1
        rest = rest[k:]
    assert rest[0] == 1, hexkey
    special = list(rest[1:])
    return primary, diacritic, case, kana, special


def weights_of(locale, hexkey):
    """The elements of a character (or of bytes weighing as one) from its key."""
    primary, diacritic, case, kana, special = parse(locale, hexkey)
    if not primary:
        assert not kana, hexkey
        if special:
            assert len(special) == 4 and special[:2] == [0xFF, 0xFF], hexkey
            return [(PUNCTUATION, special[2], special[3], 0)]
        if diacritic:
            assert len(diacritic) == 1 and not case, hexkey
            return [(NONSPACE, 0, diacritic[0], 0)]
        assert not case, hexkey
        return []
    assert not special, hexkey
    if primary == [('standalone',)]:  # A kana mark with no kana before: learnt apart.
        return None
    with_diacritic = sum(1 for p in primary if p[0] in ('normal', 'extension'))
    diacritic = diacritic + [2] * (with_diacritic - len(diacritic))
    case = case + [2] * (len(primary) - len(case))
    elements, d = [], 0
    kanas = [p for p in primary if p[0] == 'normal' and p[1] == KANA]
    assert len(kanas) <= 1 and (kana is not None) == bool(kanas), hexkey
    for k, p in enumerate(primary):
        assert p[0] != 'standalone', hexkey
        if p[0] == 'wide':
            elements.append((p[1], p[2], p[3], case[k]))
        elif p[0] == 'extension':
            elements.append((EXTENSION_A, p[1], p[2], 2))
            d += 1
        elif p[1] == KANA:
            bits = kana_bits(kana)
            elements.append((EAST_ASIA, p[2], diacritic[d], bits))
            d += 1
        else:
            elements.append((p[1], p[2], diacritic[d], case[k]))
            d += 1
    for e in elements:
        assert e[0] > 1 or e[0] == EAST_ASIA, hexkey
    assert len(elements) == 1 or all(e[0] != EAST_ASIA for e in elements), hexkey
    return elements


def kana_bits(kana):
    """The case bits of a kana from its four kana weights (absent: ignored)."""
    full = kana[0][0] if kana[0] else KANA_IGNORED[0]
    katakana = kana[2][0] if kana[2] else KANA_IGNORED[2]
    width = kana[3][0] if kana[3] else KANA_IGNORED[3]
    return (full & FULLSIZE) | (katakana & KATAKANA) | (width & FULLWIDTH)


def key_of(locale, letters):
    """The key a sequence of characters' elements gives, as Windows makes it.
    letters: a list of element lists, None for nothing known."""
    primary, diacritic, case, special = [], [], [], []
    kana = [[], [], [], []]
    has_kana = False
    history = []  # Each character's own elements, for the kana marks.
    for elements in letters:
        history.append(elements)
        for e in elements:
            script, p, d, c = e
            if script == NONSPACE:
                if diacritic:
                    diacritic[-1] = (diacritic[-1] + d) & 0xFF
                else:
                    diacritic.append(d)
            elif script == PUNCTUATION:
                position = (-(len(primary) // 2) - 1) & 0xFFFF
                special += [position >> 8, position & 0xFF, p, d]
            elif script == EAST_ASIA:
                got = kana_weights(e, history[:-1])
                if got is None:
                    primary += [0xFF, 0xFF]
                    continue
                kind, w = got
                if kind == 'repeat':  # A punctuation character's accent is in its special byte.
                    d2 = w[2] >> 3 if w[0] == PUNCTUATION else w[2]
                    append_normal(locale, w[0], w[1], d2, 2, primary, diacritic, case)
                    continue
                (p2, d2, case_weight, extra1) = w
                kana[0].append(0xC4 | (case_weight & FULLSIZE))
                kana[1].append(extra1)
                kana[2].append(0xC4 | (case_weight & KATAKANA))
                kana[3].append(0xC4 | (case_weight & FULLWIDTH))
                has_kana = True
                primary += [KANA, p2]
                diacritic.append(d2)
                case.append(2)
            elif script == EXTENSION_A:
                primary += [0xFD, 0xFF, p, d]
                diacritic.append(2)
                case.append(2)
            else:
                append_normal(locale, script, p, d, c, primary, diacritic, case)
    while diacritic and diacritic[-1] <= 2:
        diacritic.pop()
    while case and case[-1] <= 2:
        case.pop()
    out = primary + [1] + diacritic + [1] + case + [1]
    if has_kana:
        for k in range(4):
            while kana[k] and kana[k][-1] == KANA_IGNORED[k]:
                kana[k].pop()
            out += kana[k] + [(0xFF, 0x02, 0xFF, 0xFF)[k]]
    return bytes(out + [1] + special + [0]).hex()


def append_normal(locale, script, p, d, c, primary, diacritic, case):
    if locale.three_bytes(script):
        primary += [script, p, d]
        case.append(c)
    else:
        primary += [script, p]
        diacritic.append(d)
        case.append(c)


def kana_weights(e, before):
    """A kana's weights, its primary weight taken from the kana before it for
    the marks (primary 0 and 1). ('kana', (primary, diacritic, case, extra1)),
    ('repeat', element before) or None (nothing before to take from)."""
    script, p, d, c = e
    if p > 1:
        return ('kana', (p, d, c & CASE_MASK, 3))
    for elements in reversed(before):
        if not elements or (len(elements) == 1 and elements[0][0] == NONSPACE):
            continue
        if len(elements) > 1:
            return None
        prev = elements[0]
        if prev[0] != EAST_ASIA:
            return ('repeat', prev)
        if prev[1] <= 1:
            continue
        case_weight = prev[3] & CASE_MASK
        primary = prev[1]
        if p == 1:  # The prolonged sound mark.
            primary &= 0x87
            case_weight = (case_weight & ~FULLWIDTH) | (c & FULLWIDTH)
        return ('kana', (primary, d, case_weight, 4 + p))
    return None


def characters(locale, text):
    """text's characters: a lead byte takes the byte after it."""
    out, i = [], 0
    while i < len(text):
        n = 2 if text[i] in locale.leads and i + 1 < len(text) else 1
        out.append(text[i:i + n])
        i += n
    return out


def letters(locale, text, chars, joined):
    """The elements of text's characters, the longest joined sequence first."""
    out, i = [], 0
    while i < len(text):
        for n in range(min(8, len(text) - i), 1, -1):
            if text[i:i + n] in joined:
                out.append(joined[text[i:i + n]])
                i += n
                break
        else:
            c = characters(locale, text[i:i + 2])[0]
            out.append(chars[c])
            i += len(c)
    return out


def run(loader, exe, locale, args, stdin=''):
    env = dict(os.environ, LC_ALL=locale + '.UTF-8', LANG=locale + '.UTF-8')
    return subprocess.run([loader, exe] + args, input=stdin, env=env, capture_output=True,
                          text=True, check=True).stdout.splitlines()


def keys_of(loader, exe, name, texts):
    keys = {}
    for line in run(loader, exe, name, ['keys'], ''.join(t.hex() + '\n' for t in texts)):
        _, text, key = line.split()
        keys[bytes.fromhex(text)] = key
    return keys


def record(loader, exe, name):
    lines = run(loader, exe, name, [])
    code_page = int(lines[0].split()[1])
    leads = {int(l.split()[1], 16) for l in lines if l.startswith('lead ')}
    raw = {}
    for line in lines[1:]:
        if line.startswith('lead '):
            continue
        kind, text, key = line.split()
        raw[bytes.fromhex(text)] = key
    # Three-byte primary weights of the ideographs: a lone ideograph's key.
    three = any(len(t) == 2 and t[0] in leads and bytes.fromhex(k)[0] in CJK and
                bytes.fromhex(k)[2] != 1 and bytes.fromhex(k)[3] == 1 for t, k in raw.items())
    locale = Locale(code_page, leads, three)
    chars = {}
    for t, k in raw.items():
        if len(t) == 1 or t[0] in leads:
            chars[t] = weights_of(locale, k)
    marks = [t for t, w in chars.items() if w is None]
    if marks:  # Their own weights, after a full-width hiragana "a".
        anchor = next(t for t, w in chars.items() if w and w[0][0] == EAST_ASIA and w[0][1] > 1)
        keys = keys_of(loader, exe, name, [anchor + m for m in marks])
        for m in marks:
            primary, diacritic, case, kana, special = parse(locale, keys[anchor + m])
            extra1 = kana[1][-1] if len(kana[1]) == 2 else 3
            width = kana[3][-1] if len(kana[3]) == 2 else KANA_IGNORED[3]
            chars[m] = [(EAST_ASIA, extra1 - 4, (diacritic + [2, 2])[1], width & FULLWIDTH)]
    for t, k in raw.items():
        if len(t) == 1 or t[0] in leads:
            assert key_of(locale, [chars[t]]) == k, (name, t.hex(), k, key_of(locale, [chars[t]]))
    pending = {t: k for t, k in raw.items() if len(t) == 2 and t[0] not in leads}
    joined = {}
    while pending:
        found = {}
        for text, key in pending.items():
            if key_of(locale, letters(locale, text, chars, joined)) != key:
                found[text] = weights_of(locale, key)
        # A few hundred at most in a locale; thousands mean a rule of the
        # comparison the weights do not hold (French reads its accents
        # backwards), which this recording does not take in.
        assert len(found) < 5000, '%s: %d sequences differ' % (name, len(found))
        assert all(w is not None for w in found.values()), name
        joined.update(found)
        longer = [t + bytes([b]) for t in found if len(t) < 8 for b in range(1, 256)]
        pending = keys_of(loader, exe, name, longer) if longer else {}
    return locale, chars, joined


def element_code(e):
    return '0x%02X%02X%02X%02X' % e


def write(out, tables):
    lines = ['// Written by scripts/record_weights.sh (tools/windows_weights.py) from the',
             '// sort keys Windows gives under Wine 8: do not edit.',
             '#include "collation/windows_weights.h"', '', 'namespace wortreg {', 'namespace {', '']
    entries = []
    for name, (locale, chars, joined) in tables:
        ident = ''.join(part.capitalize() for part in name.split('_'))
        pool, singles, pairs, sequences, placed = [], [], [], [], {}

        def place(w):  # Each list of elements once in the pool.
            if tuple(w) not in placed:
                placed[tuple(w)] = len(pool)
                pool.extend(w)
            return '{%d, %d}' % (placed[tuple(w)] if w else 0, len(w))

        for b in range(256):
            singles.append(place(chars[bytes([b])]))
        if locale.leads:
            for lead in range(0x80, 0x100):
                for b in range(256):
                    if lead not in locale.leads:
                        pairs.append('{0, 0}')
                    else:
                        pairs.append(place(chars.get(bytes([lead, b]), chars[bytes([lead])])))
        for text in sorted(joined):
            escaped = ''.join('\\x%02X' % c for c in text)
            offset, count = place(joined[text])[1:-1].split(', ')
            sequences.append('{"%s", %d, %s, %s}' % (escaped, len(text), offset, count))
        assert len(pool) < 65536
        lines.append('constexpr uint32_t k%sElements[] = {' % ident)
        for i in range(0, len(pool), 6):
            lines.append('    ' + ', '.join(element_code(e) for e in pool[i:i + 6]) + ',')
        lines.append('};')
        lines.append('constexpr WindowsWeights::Letter k%sBytes[256] = {' % ident)
        for i in range(0, 256, 8):
            lines.append('    ' + ', '.join(singles[i:i + 8]) + ',')
        lines.append('};')
        if pairs:
            lead = ['1' if b in locale.leads else '0' for b in range(256)]
            lines.append('constexpr bool k%sLeads[256] = {' % ident)
            for i in range(0, 256, 32):
                lines.append('    ' + ', '.join(lead[i:i + 32]) + ',')
            lines.append('};')
            lines.append('constexpr WindowsWeights::Letter k%sPairs[128 * 256] = {' % ident)
            for i in range(0, len(pairs), 8):
                lines.append('    ' + ', '.join(pairs[i:i + 8]) + ',')
            lines.append('};')
        if sequences:
            lines.append('constexpr WindowsWeights::Sequence k%sSequences[] = {' % ident)
            lines += ['    %s,' % s for s in sequences]
            lines.append('};')
        # Chinese is written in two code pages, the others in one.
        entries.append('    {"%s", %d, %s, k%sElements, k%sBytes, %s, %s, %s, %d},' % (
            name if name.startswith('zh') else name.split('_')[0], locale.code_page,
            'true' if locale.three_byte_cjk else 'false', ident, ident,
            ('k%sLeads' % ident) if pairs else 'nullptr',
            ('k%sPairs' % ident) if pairs else 'nullptr',
            ('k%sSequences' % ident) if sequences else 'nullptr', len(sequences)))
        lines.append('')
    lines.append('}  // namespace')
    lines.append('')
    lines.append('const WindowsWeights kWindowsWeights[] = {')
    lines += entries
    lines.append('};')
    lines.append('const size_t kWindowsWeightsCount = %d;' % len(entries))
    lines.append('')
    lines.append('}  // namespace wortreg')
    with open(out, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    out, loader, exe = sys.argv[1:4]
    tables = []
    for name in sys.argv[4:]:
        locale, chars, joined = record(loader, exe, name)
        print('%s: code page %d, %d characters, %d letters of several bytes' % (
            name, locale.code_page, len(chars), len(joined)))
        tables.append((name, (locale, chars, joined)))
    write(out, tables)


if __name__ == '__main__':
    main()
