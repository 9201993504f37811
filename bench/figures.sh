#!/usr/bin/env bash
# Measures the figures behind constants of the program, which its comments
# name and bench/README.md holds:
#   - opening the default order's collator built ahead with the program,
#     against building a tailored one (a locale with rules of its own);
#   - page faults and peak memory of a run on real English (the block size
#     from which the large tables get mappings of their own);
#   - a regular file read in stretches by two threads against the same file
#     through a pipe, at 1, 4 and 52 MB (the size from which files are cut
#     into stretches);
#   - the distinct words of real English at 4 and 52 MB (per square root
#     of the bytes).
#
#   bench/figures.sh [RUNS]
#
# Medians of RUNS runs (default 11). Inputs as bench/run.sh makes them.
set -eu
runs=${1:-11}
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib.sh
. bench/inputs.sh
bench_release
head -c 1000000 "$data/kjv.txt" >"$data/kjv1.txt"
echo "the a of" >"$data/tiny.txt"

# runs_of COMMAND...: the median wall-clock seconds of RUNS runs.
runs_of() {
  local i
  for ((i = 0; i < runs; i++)); do seconds "$@" 2>/dev/null </dev/null; done | median
}
piped() { cat "$1" | "$wortreg" /dev/stdin "$data/out.ndx"; }

echo "medians of $runs runs; $(nproc) cores"
echo
echo "collator: a run on 3 words"
for locale in C sv_SE.UTF-8; do
  printf '  LC_ALL=%-12s %.4f s\n' "$locale" \
    "$(cd "$data/norules" && runs_of env LC_ALL="$locale" "$wortreg" "$data/tiny.txt" "$data/out.ndx")"
done
echo
echo "memory: a run on 209 MB of English without rules"
(cd "$data/norules" && LC_ALL=C /usr/bin/time -f "  %R minor page faults, peak %M KiB" "$wortreg" "$data/a200.txt" "$data/out.ndx")
echo
echo "a file in stretches (wortreg FILE) against a pipe (cat FILE | wortreg /dev/stdin), without rules"
export LC_ALL=C
cd "$data/norules"
for file in kjv1.txt kjv.txt one.txt; do
  printf '  %-9s %3d MB: file %.4f s, pipe %.4f s\n' "$file" $(( $(stat -c %s "$data/$file") / 1000000 )) \
    "$(runs_of "$wortreg" "$data/$file" "$data/out.ndx")" "$(runs_of piped "$data/$file")"
done
echo
echo "distinct words of real English"
for file in kjv.txt one.txt; do
  "$wortreg" "$data/$file" "$data/out.ndx"
  bytes=$(stat -c %s "$data/$file")
  words=$(wc -l <"$data/out.ndx")
  printf '  %-9s %3d MB: %d distinct words, %.1f per square root of its bytes\n' "$file" $((bytes / 1000000)) \
    "$words" "$(echo "$words / sqrt($bytes)" | bc -l)"
done
