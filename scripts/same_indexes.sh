#!/usr/bin/env bash
# Holds another Linux build of the program against build/wortreg (x86-64,
# SSE2 paths): the same text with the same rule set and locale must give a
# byte-identical index and the same exit code. Texts: those of
# scripts/differential.sh with its rule sets and locales (12 indexes), and
# the 200 MB of English and 500 MB Zipf text of bench/run.sh with no rules
# and with the English ones (4 more). Prints "N of M indexes byte-identical";
# fails when one differs.
#
#   scripts/same_indexes.sh PROGRAM [EMULATOR]
#
# EMULATOR (qemu-aarch64) starts a program built for another processor.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib.sh
. bench/inputs.sh
other=(${2:+"$2"} "$(realpath "$1")")
ninja -C build wortreg random_words gen_text >/dev/null
data=$root/build/same-indexes
wortreg_differential_texts "$data"
bench_inputs "$data" "$root/build/gen_text"

# Each comparison in a directory of its own, as many at once as there are
# processors.
runs=$data/runs
rm -rf "$runs" && mkdir -p "$runs"
n=0
# compare NAME RULES LOCALE TEXT...: each text with the rule directory RULES.
compare() {
  local name=$1 rules=$2 locale=$3 text
  shift 3
  for text in "$@"; do
    n=$((n + 1))
    wortreg_compare_in "$runs/$n-$name" "$rules" "$locale" "$text" "$text" "${other[@]}"
  done
}
# The large texts first, so that the small ones fill the processors at the end.
compare shipped rules C "$data/b500.txt" "$data/a200.txt"
compare empty "$data/norules/rules" C "$data/b500.txt" "$data/a200.txt"
for locale in none en_US.UTF-8 de_DE.UTF-8; do
  compare shipped rules $locale "$data/english.txt" "$data/apostrophes.txt"
  compare collation tests/collation/rules $locale "$data/english.txt" "$data/apostrophes.txt"
done
wortreg_compared "$runs"
echo "$compared_same of $compared_all indexes byte-identical"
[ "$compared_same" = "$compared_all" ]
