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

same=0
differ=0
# A fresh copy of each rule directory, in a directory of its own.
for name in shipped collation empty; do rm -rf "$data/$name" && mkdir -p "$data/$name"; done
cp -r rules "$data/shipped/rules"
cp -r tests/collation/rules "$data/collation/rules"
cp -r "$data/norules/rules" "$data/empty/rules"
# compare RULES LOCALE TEXT...: each text with the rules of $data/RULES.
compare() {
  local dir=$data/$1 locale=$2 text
  shift 2
  for text in "$@"; do
    if wortreg_run_both "$dir" "$locale" "$text" "$text" "${other[@]}"; then
      same=$((same + 1))
    else
      differ=$((differ + 1))
    fi
  done
}
for rules in shipped collation; do
  for locale in none en_US.UTF-8 de_DE.UTF-8; do
    compare $rules $locale "$data/english.txt" "$data/apostrophes.txt"
  done
done
compare shipped C "$data/a200.txt" "$data/b500.txt"
compare empty C "$data/a200.txt" "$data/b500.txt"
echo "$same of $((same + differ)) indexes byte-identical"
[ "$differ" = 0 ]
