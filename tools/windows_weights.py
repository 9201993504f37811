#!/usr/bin/env python3
"""Makes src/collation/windows_weights_data.cc: the Windows sort weights of
the single-byte code pages of some locales, read from the sort keys that
tests/collation/sort_weights_win32.cc writes under Wine.

  windows_weights.py OUT.cc LOADER SORT_WEIGHTS.EXE LOCALE...

Each byte's weights come from its key alone. A sequence of bytes is a
letter of its own (Vietnamese "ch", Thai vowel and consonant) where its key
is not the one its bytes' weights give one after the other; such sequences
are looked for among the pairs, then among the known ones followed by each
byte, up to 8 bytes.

A key reads: the primary weights (script and weight, three bytes for the
private-use scripts 169-175), 01, the diacritic weights, 01, the case
weights, 01, 01, the special weights (position, weight, case and accent of
each punctuation character), 00; trailing diacritic and case weights of 2
or less left out.
"""
import os
import subprocess
import sys

PRIVATE_USE = range(169, 176)
UNSORTABLE, NONSPACE, PUNCTUATION = 0, 1, 6


def split_key(hexkey):
    b = bytes.fromhex(hexkey)
    assert b[-1] == 0, hexkey
    i, primary = 0, []
    while b[i] != 1:
        width = 3 if b[i] in PRIVATE_USE else 2
        primary.append(tuple(b[i:i + width]))
        i += width
    parts = b[i + 1:-1].split(b'\x01')
    assert len(parts) == 4 and not parts[2], hexkey
    return primary, list(parts[0]), list(parts[1]), list(parts[3])


def weights_of(hexkey):
    """The elements (script, primary, diacritic, case) a key's text weighs."""
    primary, diacritic, case, special = split_key(hexkey)
    if not primary:
        if special:
            assert len(special) == 4 and special[:2] == [0xFF, 0xFF], hexkey
            return [(PUNCTUATION, special[2], special[3], 0)]
        if diacritic:
            assert len(diacritic) == 1 and not case, hexkey
            return [(NONSPACE, 0, diacritic[0], 0)]
        assert not case, hexkey
        return []
    assert not special, hexkey
    normal = sum(1 for p in primary if p[0] not in PRIVATE_USE)
    diacritic += [2] * (normal - len(diacritic))
    case += [2] * (len(primary) - len(case))
    elements, d = [], 0
    for k, p in enumerate(primary):
        assert p[0] > 1 and min(p) > 1, hexkey  # The engine's keys rely on it.
        if p[0] in PRIVATE_USE:
            elements.append((p[0], p[1], p[2], case[k]))
        else:
            elements.append((p[0], p[1], diacritic[d], case[k]))
            d += 1
    return elements


def key_of(elements_seq):
    """The key a sequence of weighed letters gives, as Windows makes it."""
    primary, diacritic, case, special = [], [], [], []
    for elements in elements_seq:
        for script, p, d, c in elements:
            if script == NONSPACE:
                if diacritic:
                    diacritic[-1] = (diacritic[-1] + d) & 0xFF
                else:
                    diacritic.append(d)
            elif script == PUNCTUATION:
                position = (-(len(primary) // 2) - 1) & 0xFFFF
                special += [position >> 8, position & 0xFF, p, d]
            elif script in PRIVATE_USE:
                primary += [script, p, d]
                case.append(c)
            else:
                primary += [script, p]
                diacritic.append(d)
                case.append(c)
    while diacritic and diacritic[-1] <= 2:
        diacritic.pop()
    while case and case[-1] <= 2:
        case.pop()
    return bytes(primary + [1] + diacritic + [1] + case + [1, 1] + special + [0]).hex()


def letters(text, singles, joined):
    """The weights of text's letters, the longest joined sequence first."""
    out, i = [], 0
    while i < len(text):
        for n in range(min(8, len(text) - i), 1, -1):
            if text[i:i + n] in joined:
                out.append(joined[text[i:i + n]])
                i += n
                break
        else:
            out.append(singles[text[i]])
            i += 1
    return out


def run(loader, exe, locale, args, stdin=''):
    env = dict(os.environ, LC_ALL=locale + '.UTF-8', LANG=locale + '.UTF-8')
    return subprocess.run([loader, exe] + args, input=stdin, env=env, capture_output=True,
                          text=True, check=True).stdout.splitlines()


def record(loader, exe, locale):
    lines = run(loader, exe, locale, [])
    code_page = int(lines[0].split()[1])
    singles, keys = {}, {}
    for line in lines[1:]:
        kind, text, key = line.split()
        if kind == 'b':
            singles[int(text, 16)] = weights_of(key)
            assert key_of([singles[int(text, 16)]]) == key, (locale, text, key)
        else:
            keys[bytes.fromhex(text)] = key
    joined = {}
    while keys:
        found = {}
        for text, key in keys.items():
            if key_of(letters(text, singles, joined)) != key:
                found[text] = weights_of(key)
        # A few hundred at most in a locale; thousands mean a rule of the
        # comparison the weights do not hold (French reads its accents
        # backwards), which this recording does not take in.
        assert len(found) < 5000, '%s: %d sequences of %d bytes differ' % (
            locale, len(found), len(next(iter(found))))
        joined.update(found)
        longer = [t.hex() for t in found if len(t) < 8]
        keys = {}
        if longer:
            for line in run(loader, exe, locale, ['extend'], '\n'.join(longer) + '\n'):
                _, text, key = line.split()
                keys[bytes.fromhex(text)] = key
    return code_page, singles, joined


def element_code(e):
    return '0x%02X%02X%02X%02X' % e


def write(out, tables):
    lines = ['// Written by scripts/record_weights.sh (tools/windows_weights.py) from the',
             '// sort keys Windows gives under Wine 8: do not edit.',
             '#include "collation/windows_weights.h"', '', 'namespace wortreg {', 'namespace {', '']
    entries = []
    for locale, (code_page, singles, joined) in tables:
        name = ''.join(part.capitalize() for part in locale.split('_'))
        pool, chars, sequences = [], [], []
        for b in range(256):
            chars.append('{%d, %d}' % (len(pool), len(singles[b])))
            pool += singles[b]
        for text in sorted(joined):
            escaped = ''.join('\\x%02X' % c for c in text)
            sequences.append('{"%s", %d, %d, %d}' % (escaped, len(text), len(pool), len(joined[text])))
            pool += joined[text]
        lines.append('constexpr uint32_t k%sElements[] = {' % name)
        for i in range(0, len(pool), 6):
            lines.append('    ' + ', '.join(element_code(e) for e in pool[i:i + 6]) + ',')
        lines.append('};')
        lines.append('constexpr WindowsWeights::Letter k%sBytes[256] = {' % name)
        for i in range(0, 256, 8):
            lines.append('    ' + ', '.join(chars[i:i + 8]) + ',')
        lines.append('};')
        if sequences:
            lines.append('constexpr WindowsWeights::Sequence k%sSequences[] = {' % name)
            lines += ['    %s,' % s for s in sequences]
            lines.append('};')
        entries.append('    {"%s", %d, k%sElements, k%sBytes, %s, %d},' % (
            locale.split('_')[0], code_page, name, name,
            ('k%sSequences' % name) if sequences else 'nullptr', len(sequences)))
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
    for locale in sys.argv[4:]:
        code_page, singles, joined = record(loader, exe, locale)
        print('%s: code page %d, %d letters of several bytes' % (locale, code_page, len(joined)))
        tables.append((locale, (code_page, singles, joined)))
    write(out, tables)


if __name__ == '__main__':
    main()
