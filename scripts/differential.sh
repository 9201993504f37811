#!/usr/bin/env bash
# Holds the Linux build against the Windows one: the same texts with the
# same rule sets and the same locale through build/wortreg and through
# wortreg.exe under Wine must give byte-identical indexes and the same exit
# code. Called by scripts/windows.sh with the loader and program it tests.
#
#   scripts/differential.sh LOADER WORTREG.EXE
#
# Texts: a slice of real English (the King James Bible and the WordNet 3
# data files, 26 MB) and a text dense in words apart only by apostrophes
# and case (3.6 MB); a slice of each in the locales beyond the default
# order and German. Rule sets: the English one in rules/, an empty one, and
# tests/collation/rules, whose replacements bring in symbols, digits,
# accents, dashes, a control, the soft hyphen and letters that equal two
# ("th"/"þ", "ss"/"ß"). Locales: none set, en_US and every locale whose
# Windows order is recorded in tests/collation (Wine takes the user's
# locale from the same variables).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
loader=$1
exe=$2
ninja -C build wortreg random_words >/dev/null
data=$PWD/build/differential
wortreg_differential_texts "$data"

windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

# Beyond the default order and German, the first 2 MB of the English and
# the first 15,000 lines of the apostrophes (1.1 MB: 83,000 distinct
# words, 61,000 stems by the English rules), so that every locale costs the
# test command seconds, not minutes: Wine compares strings slowly, and the
# whole text (233,000 words, 163,000 stems) took 1.5 s to sort under it,
# each locale and rule set.
head -c 2000000 "$data/english.txt" >"$data/english-slice.txt"
head -n 15000 "$data/apostrophes.txt" >"$data/apostrophes-slice.txt"
empty=$data/empty-rules
rm -rf "$empty" && mkdir -p "$empty" && : >"$empty/end.txt" && : >"$empty/replace.txt" && : >"$empty/ignore.txt"
locales=(none en_US.UTF-8)
for recorded in tests/collation/windows_order.*.txt; do
  locale=${recorded#tests/collation/windows_order.}
  locales+=("${locale%.txt}.UTF-8")
done

# Each comparison in a directory of its own, as many at once as there are
# processors.
runs=$data/runs
rm -rf "$runs" && mkdir -p "$runs"
n=0
for named in english:rules empty:"$empty" high-bytes:tests/collation/rules; do
  for locale in "${locales[@]}"; do
    texts=("$data/english.txt" "$data/apostrophes.txt")
    case $locale in
      none | en_US.* | de_DE.*) ;;
      *) texts=("$data/english-slice.txt" "$data/apostrophes-slice.txt") ;;
    esac
    for text in "${texts[@]}"; do
      n=$((n + 1))
      wortreg_compare_in "$runs/$n-${named%%:*}" "${named#*:}" "$locale" "$text" "$(windows_path "$text")" \
        "$loader" "$exe"
    done
  done
done
wortreg_compared "$runs"
echo "differential: $compared_same of $compared_all indexes byte-identical on Linux and Windows"
[ "$compared_same" = "$compared_all" ]
