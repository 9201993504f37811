#!/usr/bin/env bash
# Benchmarks wortreg against `LC_ALL=C wc -w` and the word-list pipeline
#   tr -cs "A-Za-z'" '\n' | tr A-Z a-z | sort -u
# on real English (the King James Bible and the WordNet 3 data files) at
# about 50, 100 and 200 MB, and on a synthetic Zipf text of 500 MB, without
# rules and with the English rule set in rules/. Prints the median of RUNS
# runs (default 5) of each command, run in turn, and wortreg's peak memory;
# wortreg also on one processor (taskset -c 0), where it runs on one
# thread. Then the streams: 4 GiB through a FIFO and the 200 MB English
# text through a pipe, each beside `cat` reading the same stream.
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
. bench/inputs.sh

export LC_ALL=C
bench_release
ninja -C $build bench_collide bench_commit >/dev/null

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

# Streams: 4 GiB through a FIFO, and the English text through a pipe; the
# rate and the memory of wortreg, and beside it the rate of `cat` reading
# the same stream into /dev/null, the most any reader gets.
# stream_run LABEL BYTES READER...: READER reads the stream from $stream.
stream_run() {
  local label=$1 bytes=$2
  shift 2
  local out
  out=$(cd "$root" && /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null </dev/null)
  printf '| %s | %.3f s | %.2f GB/s | %d MiB |\n' "$label" "${out% *}" \
    "$(echo "$bytes / 1000000000 / ${out% *}" | bc -l)" $(( ${out#* } / 1024 ))
}
fifo_feed() {
  rm -f "$data/fifo" && mkfifo "$data/fifo"
  (for ((k = 0; k < 21; k++)); do cat "$data/a200.txt"; done | head -c 4294967296 >"$data/fifo") &
}
echo
echo "| stream | time | rate | peak RSS |"
echo "|---|---|---|---|"
fifo_feed
stream_run "(c) 4 GiB through a FIFO, wortreg, English rules" 4294967296 "$wortreg" "$data/fifo" "$data/out.ndx"
wait
fifo_feed
stream_run "(c) 4 GiB through a FIFO, cat > /dev/null" 4294967296 cat "$data/fifo"
wait
rm -f "$data/fifo"
a200_bytes=$(stat -c %s "$data/a200.txt")
stream_run "cat a200.txt | wortreg /dev/stdin, English rules" "$a200_bytes" \
  sh -c "cat '$data/a200.txt' | '$wortreg' /dev/stdin '$data/out.ndx'"
stream_run "cat a200.txt | cat > /dev/null" "$a200_bytes" sh -c "cat '$data/a200.txt' | cat"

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
