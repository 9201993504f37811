#!/usr/bin/env python3
"""Writes rule sets that try wortreg-rules check and the program's test for
endless strippings, each in DIR/<name>/rules/ with a text DIR/<name>/t.txt.

  tools/termination_cases.py DIR

growing    70 rules, each replacing z and a code by 1,000 y, z and the next
           code, and a rule whose pattern is 80,000 bytes long: xzaa ends
           after 70 passes at 70 KB.
towersK    the towers of Hanoi in the word's last bytes (K discs): a cycle
           of some 2^(K+2) passes in K+3 bytes; towers64far beside a rule
           that could look 100 bytes far.
slowgrow   towers of 11 discs under B, which grows a y each time they are
           done: a byte of growth per 2^13 passes.
halving    each letter becomes two of the one before it, a goes: ends
           after some 2^25 passes.
shortening one rule cutting z where one of 15 patterns (ab, ??ab, ...)
           accepts; short16 the same for 16 endings; bounded beside a rule
           that changes q after x to k, which the search has to follow.
stop_*     endless sets whose short endless words are stop words, and
           only_ab, whose rule 1 takes the stop word ab alone; stop_e:
           every word ending in e, the 703 of up to three letters stop
           words.
counterN   a binary counter in the word's last N bytes (b one, a nought)
           that overflows to noughts: a cycle of 2^N passes; counter40far
           beside a rule that wants a Q 61 bytes in front, which no word
           holds.
towers40end the towers of 40 discs without the rule that starts them
           again: xgo ends as xB after 2^42 - 2 passes.
copiedN    a counter of N digits copied above itself, the copy counted up,
           until the copy overflows: the word grows a byte at almost every
           pass, to 2^N times N bytes.
long2000   an ending of 2,000 random bytes of a and b replaced by another
           after x, and a rule that looks 2,000 bytes far: no rule
           lengthens the word; swap5000 two such endings of 5,000 bytes
           that undo each other.
"""
import os
import random
import sys


def make(top, name, rules, stop_words=b'', text=b''):
    d = os.path.join(top, name, 'rules')
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, 'end.txt'), 'wb') as f:
        f.write(b''.join(e + b'\r\n' for e, r, p in rules))
    with open(os.path.join(d, 'replace.txt'), 'wb') as f:
        f.write(b''.join(r + b'\r\n' for e, r, p in rules))
    for i, (e, r, patterns) in enumerate(rules):
        with open(os.path.join(d, f'prereq{i}.txt'), 'wb') as f:
            f.write(b''.join(p + b'\r\n' for p in patterns))
    with open(os.path.join(d, 'ignore.txt'), 'wb') as f:
        f.write(stop_words)
    with open(os.path.join(top, name, 't.txt'), 'wb') as f:
        f.write(text)


def code(i):
    return bytes([97 + i // 26, 97 + i % 26])


def disc(j):
    return bytes([0x80 + j])


def towers(k, below=b'B'):
    rules = [(b'go', b'B' + disc(k) + b'0', [b'?'])]
    for j in range(k, 0, -1):
        rules += [(disc(j) + b'0', disc(j) + b'1' + disc(j - 1) + b'0', [b'?']),
                  (disc(j) + b'1', disc(j) + b'2' + disc(j - 1) + b'0', [b'?']),
                  (disc(j) + b'2', b'', [b'?'])]
    return rules + [(disc(0) + b'0', b'', [b'?']), (b'B', below + disc(k) + b'0', [b'?'])]


def counter(n):
    return [(b'a' + b'b' * k, b'b' + b'a' * k, [b'?']) for k in range(n)] + [(b'b' * n, b'a' * n, [b'?'])]


def copied_counter(n):
    marker = lambda k: bytes([0x80 + k])
    count = b'\xc0'
    rules = [(b'go', marker(0), [b'?'])]
    for k in range(n):
        rules += [(marker(k), bytes([d]) + marker(k + 1), [b'?' * (n - 1) + bytes([d])]) for d in b'ab']
    rules.append((marker(n), count, [b'?']))
    rules += [(b'a' + b'b' * k + count, b'b' + b'a' * k + marker(0), [b'?']) for k in range(n)]
    return rules + [(b'b' * n + count, b'z', [b'?'])]


def main(top):
    make(top, 'growing', [(b'z' + code(i), b'y' * 1000 + b'z' + code(i + 1), [b'?']) for i in range(70)]
         + [(b'qqq', b'', [b'?' * 80000])], text=b'xzaa')
    for k in (20, 22, 40, 64):
        make(top, f'towers{k}', towers(k), text=b'xgo')
    make(top, 'towers64far', towers(64) + [(b'qqq', b'', [b'?' * 100])], text=b'xgo')
    make(top, 'slowgrow', towers(11, b'yB'), text=b'xgo')
    make(top, 'halving', [(bytes([c]), bytes([c - 1]) * 2, [b'?']) for c in range(98, 123)]
         + [(b'a', b'', [b'?'])], text=b'xy')
    patterns = [b'?' * k + b'ab' for k in range(0, 29, 2)]
    make(top, 'shortening', [(b'z', b'', patterns)], text=b'baz')
    make(top, 'short16', [(bytes([122 - i]), b'', patterns) for i in range(16)], text=b'baz')
    make(top, 'bounded', [(b'z', b'', patterns), (b'q', b'k', [b'x'])], text=b'baz')
    make(top, 'stop_abb', [(b'b', b'', [b'??']), (b'b', b'b', [b'a'])], b'ab\r\n', b'abb')
    vowels = sorted({bytes([v]) for v in b'aeiouy'} | {bytes([c, v]) for c in range(97, 123) for v in b'aeiouy'})
    make(top, 'stop_vowels', [(b'', b'', [b'%'])], b''.join(w + b'\r\n' for w in vowels), b'hello')
    make(top, 'stop_bca', [(b'b', b'c', [b'a']), (b'c', b'b', [b'a'])],
         b'ab\r\n' + b''.join(bytes([c]) + b'ab\r\n' for c in range(97, 123)), b'xxab')
    make(top, 'stop_eszett', [(b's', b's', [b'sa'])], b'a\xdf\r\n', b'bass')
    make(top, 'only_ab', [(b'b', b'c', [b'??']), (b'b', b'x', [b'a'])], b'ab\r\n', b'ab')
    letters = [bytes([c]) for c in range(97, 123)]
    short_e = [w for w in letters + [x + y for x in letters for y in letters]
               + [x + y + b'e' for x in letters for y in letters] if w.endswith(b'e')]
    make(top, 'stop_e', [(b'', b'', [b'e'])], b''.join(w + b'\r\n' for w in short_e), b'aaae')
    for n in (24, 40):
        make(top, f'counter{n}', counter(n), text=b'x' + b'a' * n)
    make(top, 'counter40far', [(b'', b'', [b'?' * 60 + b'Q'])] + counter(40), text=b'x' + b'a' * 40)
    make(top, 'towers40end', towers(40)[:-1], text=b'xgo go')
    for n in (12, 13):
        make(top, f'copied{n}', copied_counter(n), text=b'x' + b'a' * n + b'go')
    rng = random.Random(41)
    ab = lambda n: bytes(rng.choice(b'ab') for _ in range(n))
    a, b = ab(2000), ab(2000)
    make(top, 'long2000', [(b'z', b'', [b'?']), (a, b, [b'x']), (b'a', b'', [b'?' * 2000])], text=b'ax' + a)
    a, b = ab(5000), ab(5000)
    make(top, 'swap5000', [(b'z', b'', [b'?']), (a, b, [b'x']), (b, a, [b'x']), (b'a', b'', [b'?' * 5000])],
         text=b'ax' + a)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
