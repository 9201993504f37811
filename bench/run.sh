#!/usr/bin/env bash
# Benchmarks wortreg against `LC_ALL=C wc -w` and the word-list pipeline
#   tr -cs "A-Za-z'" '\n' | tr A-Z a-z | sort -u
# on real English (the King James Bible and the WordNet 3 data files) at
# about 50, 100 and 200 MB, and on a synthetic Zipf text of 500 MB, without
# rules and with the English rule set in rules/. Prints the median of RUNS
# runs (default 5) of each command, run in turn, and wortreg's peak memory;
# wortreg also on one processor (taskset -c 0), where it runs on one
# thread. Then 4 GiB through a FIFO: the rate and the peak memory.
#
#   bench/run.sh [RUNS]
#
# Everything runs under LC_ALL=C. Inputs are made once under build-release/.
# Then the seen-word sets under colliding words (bench/collide.cc), and the
# cost per distinct word of the commit (bench/commit_cost.cc).
set -eu
runs=${1:-5}
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib.sh
wortreg_need $WORTREG_BUILD_PACKAGES bible-kjv wordnet-base time bc

export LC_ALL=C
build=build-release
wortreg_configure $build -DCMAKE_BUILD_TYPE=Release -DWORTREG_TESTS=OFF
ninja -C $build wortreg gen_text bench_collide bench_commit >/dev/null
wortreg=$root/$build/wortreg
data=$root/$build/bench-data
. bench/inputs.sh
bench_inputs "$data" "$root/$build/gen_text"

pipeline() { tr -cs "A-Za-z'" '\n' <"$1" | tr A-Z a-z | sort -u; }

# measure LABEL FILE RULES_DIR [skip-baselines]
measure() {
  local label=$1 file=$2 dir=$3 w=() m=() o=() c=() p=()
  for ((i = 0; i < runs; i++)); do
    local out
    out=$(cd "$dir" && /usr/bin/time -f "%e %M" "$wortreg" "$file" "$data/out.ndx" 2>&1 >/dev/null </dev/null)
    w+=("${out% *}"); m+=("${out#* }")
    # On one processor the program runs its main loop on one thread.
    out=$(cd "$dir" && /usr/bin/time -f "%e" taskset -c 0 "$wortreg" "$file" "$data/out.ndx" 2>&1 >/dev/null </dev/null)
    o+=("$out")
    if [ -z "${4:-}" ]; then
      c+=("$(seconds wc -w "$file")")
      p+=("$(seconds pipeline "$file")")
    fi
  done
  local tw to pm tc tp words stems
  tw=$(printf '%s\n' "${w[@]}" | median)
  to=$(printf '%s\n' "${o[@]}" | median)
  pm=$(( $(printf '%s\n' "${m[@]}" | median) / 1024 ))
  if [ -z "${4:-}" ]; then
    tc=$(printf '%s\n' "${c[@]}" | median); tp=$(printf '%s\n' "${p[@]}" | median)
    last_wc=$tc; last_pipe=$tp
  else
    tc=$last_wc; tp=$last_pipe
  fi
  words=$(wc -w <"$file")
  stems=$(wc -l <"$data/out.ndx")
  printf '| %s | %d MB | %d | %d | %.3f s | %d MiB | %.3f s | %.3f s | %.2f | %.2f | %.3f s | %.3f |\n' \
    "$label" $(( $(stat -c %s "$file") / 1000000 )) "$words" "$stems" "$tw" "$pm" "$to" \
    "$tc" "$(echo "$tw / $tc" | bc -l)" "$(echo "$to / $tc" | bc -l)" \
    "$tp" "$(echo "$tw / $tp" | bc -l)"
}

echo "median of $runs runs each; $(nproc) cores; LC_ALL=C"
echo
echo "| input | size | words (wc -w) | distinct stems | wortreg | peak RSS | wortreg on 1 core | wc -w | wortreg / wc -w | 1 core / wc -w | pipeline | wortreg / pipeline |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
measure "(a′) KJV + WordNet, no rules" "$data/a50.txt" "$data/norules"
measure "(a′) KJV + WordNet, no rules" "$data/a100.txt" "$data/norules"
measure "(a′) KJV + WordNet, no rules" "$data/a200.txt" "$data/norules"
measure "(a) KJV + WordNet, English rules" "$data/a200.txt" "$root" skip
measure "(b′) Zipf synthetic, no rules" "$data/b500.txt" "$data/norules"
measure "(b) Zipf synthetic, English rules" "$data/b500.txt" "$root" skip

# 4 GiB through a FIFO: the rate and the memory of a stream.
fifo_run() {
  rm -f "$data/fifo" && mkfifo "$data/fifo"
  (for ((k = 0; k < 21; k++)); do cat "$data/a200.txt"; done | head -c 4294967296 >"$data/fifo") &
  local out
  out=$(cd "$root" && /usr/bin/time -f "%e %M" "$wortreg" "$data/fifo" "$data/out.ndx" 2>&1 >/dev/null </dev/null)
  wait
  rm -f "$data/fifo"
  printf '| (c) 4 GiB through a FIFO, English rules | %.3f s | %.2f GB/s | %d MiB |\n' \
    "${out% *}" "$(echo "4.294967296 / ${out% *}" | bc -l)" $(( ${out#* } / 1024 ))
}
echo
echo "| input | wortreg | rate | peak RSS |"
echo "|---|---|---|---|"
fifo_run

echo
echo "Seen-word sets under colliding words (bench/collide.cc): 16-letter words,"
echo "each put in twice; the run's keyed hash against every word given one hash."
echo
"$root/$build/bench_collide"

echo
echo "The commit, the stage of the index pass on the caller's thread alone"
echo "(bench/commit_cost.cc): per distinct word, the merge through the run's"
echo "set and the add to the index."
echo
"$root/$build/bench_commit"
