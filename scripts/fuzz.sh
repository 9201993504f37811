#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan in build-fuzz/ and
# runs each for SECONDS (default 60), as many at once as there are
# processors, starting from the seed corpus in
# fuzz/corpus/. New inputs go to build-fuzz/corpus/, never into the tree.
# Prints each target's executions; a crash stops the script with its input.
# With `portable`, the targets that take the portable paths (the scanner
# and the seen-word sets) are built with them in build-fuzz-portable/ and
# run instead.
#
#   scripts/fuzz.sh [SECONDS] [portable]
set -eu
seconds=${1:-60}
cd "$(dirname "$0")/.."
. scripts/lib.sh
wortreg_need $WORTREG_BUILD_PACKAGES clang libclang-rt-14-dev
dir=build-fuzz
names="word_reader line_split strip_suffix run rule_table"
if [ "${2:-}" = portable ]; then
  dir=build-fuzz-portable
  names="word_reader run"
fi
CC=clang CXX=clang++ wortreg_configure $dir $WORTREG_BATCHES -DWORTREG_FUZZ=ON -DWORTREG_SANITIZE=ON \
  -DWORTREG_TESTS=OFF -DWORTREG_PORTABLE=$([ $dir = build-fuzz ] && echo OFF || echo ON)
ninja -C $dir $(printf 'fuzz_%s ' $names) >/dev/null
# The targets run side by side, one per processor, each for SECONDS.
run_target() {
  mkdir -p "$dir/corpus/$1"
  (cd $dir && ./fuzz_$1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="crash_$1-" \
    "corpus/$1" "../fuzz/corpus/$1" >"fuzz_$1.log" 2>&1)
}
report() {
  local name=$1 rc=$2 runs
  if [ "$rc" != 0 ]; then
    tail -n 40 "$dir/fuzz_$name.log"
    echo "fuzz_$name: FAILED (input in $dir/crash_$name-*)"
    return 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz_$name.log" | grep -o '[0-9]*$')
  echo "fuzz_$name: $runs executions in ${seconds}s, no failure"
}
set -- $names
failed=0
while [ $# -gt 0 ]; do
  batch=() pids=()
  for ((i = 0; i < $(nproc) && $# > 0; i++)); do
    batch+=("$1")
    run_target "$1" &
    pids+=($!)
    shift
  done
  for i in "${!batch[@]}"; do
    rc=0
    wait "${pids[$i]}" || rc=$?
    report "${batch[$i]}" "$rc" || failed=1
  done
  [ $failed = 0 ] || exit 1
done
