#!/usr/bin/env bash
# Times two builds of wortreg side by side, each input run by both in
# turn, RUNS times (default 7), and prints the medians: the release build
# of this tree against OTHER (another build's wortreg, e.g. of an earlier
# commit: git worktree add /tmp/before REV, then build it there), on the
# inputs of bench/run.sh with the English rules: 209 MB of English from the
# file and through a pipe, and the 500 MB Zipf text likewise. The indexes
# of both must be byte-identical; it stops where they are not.
#
#   bench/compare.sh OTHER [RUNS]
set -eu
other=$(realpath "$1")
runs=${2:-7}
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib.sh
. bench/inputs.sh
export LC_ALL=C
bench_release

# index_seconds PROGRAM FILE PIPED: the wall time of one run, in the rules'
# directory.
index_seconds() {
  if [ "$3" = pipe ]; then
    seconds sh -c 'cat "$1" | "$2" /dev/stdin "$3"' sh "$2" "$1" "$data/compare-$(basename "$1").ndx"
  else
    seconds "$1" "$2" "$data/compare-$(basename "$1").ndx" </dev/null
  fi
}

echo "medians of $runs runs, in turn; $(nproc) cores; English rules"
echo
echo "| input | $other | this tree |"
echo "|---|---|---|"
cp "$other" "$data/compare-other"
cp "$root/$build/wortreg" "$data/compare-this"
for input in "a200.txt file" "a200.txt pipe" "b500.txt file" "b500.txt pipe"; do
  set -- $input
  a=() b=()
  for ((i = 0; i < runs; i++)); do
    a+=("$(index_seconds "$data/compare-other" "$data/$1" "$2")")
    b+=("$(index_seconds "$data/compare-this" "$data/$1" "$2")")
  done
  cmp -s "$data/compare-compare-other.ndx" "$data/compare-compare-this.ndx" || {
    echo "compare.sh: the indexes of $1 ($2) differ" >&2
    exit 1
  }
  printf '| %s, %s | %.3f s | %.3f s |\n' "$1" "$2" "$(printf '%s\n' "${a[@]}" | median)" \
    "$(printf '%s\n' "${b[@]}" | median)"
done
rm -f "$data"/compare-*
