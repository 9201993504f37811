#!/usr/bin/env bash
# The portable paths against the SSE2 ones, side by side: the program built
# both ways (build-release/ and build-release-portable/) indexes the inputs
# of bench/run.sh, with and without the English rules, each build in turn,
# RUNS times (default 5). Prints the median seconds of each and their ratio,
# and fails if the two builds' indexes differ.
#
#   bench/portable.sh [RUNS]
set -eu
runs=${1:-5}
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib.sh
. bench/inputs.sh
export LC_ALL=C

bench_build build-release
bench_build build-release-portable -DWORTREG_PORTABLE=ON
data=$root/build-release/bench-data
bench_inputs "$data" "$root/build-release/gen_text"

# elapsed BUILD FILE DIR OUT: the seconds one run takes.
elapsed() {
  (cd "$3" && /usr/bin/time -f "%e" "$root/$1/wortreg" "$2" "$4" 2>&1 >/dev/null </dev/null)
}

# measure LABEL FILE RULES_DIR
measure() {
  local label=$1 file=$2 dir=$3 s=() p=() ts tp
  for ((i = 0; i < runs; i++)); do
    s+=("$(elapsed build-release "$file" "$dir" "$data/sse2.ndx")")
    p+=("$(elapsed build-release-portable "$file" "$dir" "$data/portable.ndx")")
  done
  cmp -s "$data/sse2.ndx" "$data/portable.ndx" || { echo "indexes differ: $label" >&2; exit 1; }
  ts=$(printf '%s\n' "${s[@]}" | median)
  tp=$(printf '%s\n' "${p[@]}" | median)
  printf '| %s | %d MB | %.3f s | %.3f s | %.2f |\n' "$label" \
    $(( $(stat -c %s "$file") / 1000000 )) "$ts" "$tp" "$(echo "$tp / $ts" | bc -l)"
}

echo "median of $runs runs each, side by side; $(nproc) cores; LC_ALL=C"
echo
echo "| input | size | SSE2 | portable | portable / SSE2 |"
echo "|---|---|---|---|---|"
measure "(a′) KJV + WordNet, no rules" "$data/a200.txt" "$data/norules"
measure "(a) KJV + WordNet, English rules" "$data/a200.txt" "$root"
measure "(b′) Zipf synthetic, no rules" "$data/b500.txt" "$data/norules"
measure "(b) Zipf synthetic, English rules" "$data/b500.txt" "$root"
echo
echo "indexes of both builds byte-identical"
