#!/usr/bin/env bash
# Scores the English rule set in rules/ on the gold standard
# tables/english.groups beside the classic stemmers and no stemming at all:
# the Snowball English (Porter2) and Porter stemmers of Debian's
# python3-snowballstemmer stem every word of the gold standard, and
# `wortreg-rules score --stems` measures their stems as it measures the
# rules' (the rule set's stop words are left out of every row alike).
#
#   tools/score_stemmers.sh [--worst N]
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
wortreg_need $WORTREG_BUILD_PACKAGES python3-snowballstemmer
wortreg_configure build
ninja -C build wortreg-rules >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 - tables/english.groups "$tmp" <<'PY'
import re, sys
import snowballstemmer
words = set()
with open(sys.argv[1], encoding="utf-8") as f:
    for line in f:
        if line[0] not in "#~":
            words |= set(re.split(r"[ ,]+", line.strip())) - {""}
for name, algorithm in (("porter2", "english"), ("porter", "porter")):
    stemmer = snowballstemmer.stemmer(algorithm)
    with open("%s/%s.stems" % (sys.argv[2], name), "w", encoding="utf-8") as out:
        for word in sorted(words):
            out.write("%s\t%s\n" % (word, stemmer.stemWord(word)))
with open("%s/none.stems" % sys.argv[2], "w") as out:
    pass
PY
row() {
  echo "== $1"
  shift
  LC_ALL=C build/wortreg-rules score tables/english.groups "$@" | iconv -f CP1252 -t UTF-8
}
row "English rule set (rules/)" "$@"
row "Snowball English (Porter2)" --stems "$tmp/porter2.stems"
row "Porter (1980)" --stems "$tmp/porter.stems"
row "no stemming" --stems "$tmp/none.stems"
