#!/usr/bin/env bash
# Holds the Linux build against the Windows one: the same texts with the
# same rule sets and the same locale through build/wortreg and through
# wortreg.exe under Wine must give byte-identical indexes and the same exit
# code. Called by scripts/windows.sh with the loader and program it tests.
#
#   scripts/differential.sh LOADER WORTREG.EXE
#
# Texts: a slice of real English (the King James Bible and the WordNet 3
# data files, 26 MB; its first 2 MB in the locales beyond the default
# order and German) and a text dense in words apart only by apostrophes
# and case. Rule sets: the English one in rules/, an empty one, and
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

# Beyond the default order and German, the first 2 MB of the English, so
# that every locale costs the test command seconds, not minutes.
head -c 2000000 "$data/english.txt" >"$data/english-slice.txt"
empty=$data/empty-rules
rm -rf "$empty" && mkdir -p "$empty" && : >"$empty/end.txt" && : >"$empty/replace.txt" && : >"$empty/ignore.txt"
locales=(none en_US.UTF-8)
for recorded in tests/collation/windows_order.*.txt; do
  locale=${recorded#tests/collation/windows_order.}
  locales+=("${locale%.txt}.UTF-8")
done

# compare DIR LOCALE TEXT: one index on both platforms, in DIR (which holds
# the rules), its outcome in DIR/outcome and what differs in DIR/report.
compare() {
  if wortreg_run_both "$1" "$2" "$3" "$(windows_path "$3")" "$loader" "$exe" >"$1/report" 2>&1; then
    echo same >"$1/outcome"
  else
    echo differs >"$1/outcome"
  fi
}
# Each comparison in a directory of its own, as many at once as there are
# processors.
runs=$data/runs
rm -rf "$runs" && mkdir -p "$runs"
n=0
for named in english:rules empty:"$empty" high-bytes:tests/collation/rules; do
  for locale in "${locales[@]}"; do
    english=$data/english.txt
    case $locale in none | en_US.* | de_DE.*) ;; *) english=$data/english-slice.txt ;; esac
    for text in "$english" "$data/apostrophes.txt"; do
      n=$((n + 1))
      dir=$runs/$n-${named%%:*}
      mkdir -p "$dir" && cp -r "${named#*:}" "$dir/rules"
      while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
      compare "$dir" "$locale" "$text" &
    done
  done
done
wait
same=$(cat "$runs"/*/outcome | grep -c '^same$' || true)
differ=$((n - same))
cat "$runs"/*/report
echo "differential: $same of $((same + differ)) indexes byte-identical on Linux and Windows"
[ "$differ" = 0 ]
